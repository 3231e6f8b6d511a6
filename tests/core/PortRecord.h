#pragma once
#include "records/ComRecord.h"
#include "render/ValueFormat.h"

// A record of one port, stored with COM1 as the first and COM2 as the
// second interface: what line pair layouts are tested on.
inline ComRecord PortRecord(int value, uint8_t port, uint8_t mode = DISPLAY_HEX) {
    ComRecord r;
    r.value = static_cast<int16_t>(value);
    r.port = port;
    r.firstPort = 1;
    r.secondPort = 2;
    r.displayMode = mode;
    return r;
}
