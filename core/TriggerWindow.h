#pragma once
#include "core/ComRecord.h"

#include <cstdint>

// One step of a trigger window: the newest nLength records of the trigger
// port, held as a ring (the oldest at nHead). The window is compared with the
// sequence as soon as it is full, so a sequence that is exactly the first
// characters after the window was emptied is recognised. Setting nFill to 0
// empties the window; nHead needs no reset then.
// Returns true when the window, oldest first, equals pSequence.
bool TriggerWindowStep(ComRecord* pWindow, int nLength, int& nFill, int& nHead,
                       const ComRecord& record, const uint8_t* pSequence);
