#pragma once
#include "frames/FrameOptions.h"
#include "settings/CSettings.h"

#include <cstdint>

// The frame options the settings give: the gap of section "Rahmen" (or the
// automatic one of the port settings' line), its protocol, and the
// records' counter frequency. A value the frames do not take (a negative or
// unreadable gap, an unknown protocol) gives the default, as a broken value
// of the other keys does.
FrameOptions FrameOptionsFromSettings(const CSettings& settings, int64_t llFrequency);

// The port settings' line, as the frames count its characters.
SerialLineParams LineParamsFromSettings(const CSettings& settings);
