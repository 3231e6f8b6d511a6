#pragma once
#include "core/ComRecord.h"
#include "render/ValueFormat.h"

#include <cstdint>

// A record as the print tests use it: a clock-reading time base, zero times.
inline ComRecord PrintRec(int value, uint8_t port, uint8_t mode = DISPLAY_HEX,
                          uint8_t firstPort = 1, uint8_t secondPort = 2) {
    ComRecord r;
    r.value = static_cast<int16_t>(value);
    r.port = port;
    r.firstPort = firstPort;
    r.secondPort = secondPort;
    r.displayMode = mode;
    r.timeBase = 6;
    return r;
}
