#pragma once
#include "records/ComRecord.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Records read from a capture file that no capture can hold, counted by
// their fault. A damaged or foreign file would otherwise draw them on the
// wrong line, show wrapped clocks, and save them again under labels such as
// "Com-107:".
struct CDamagedRecords {
    // A port that is neither of the record's two interfaces, or an
    // interface number outside COM1 to COM127 (what a label shows).
    uint64_t nPort = 0;
    // A value that is neither a byte nor a line event's value code.
    uint64_t nValue = 0;
    // A negative time, an interval longer than the time since its port's
    // start, or a time beyond the clock's range (2^32 ms, 1193 hours).
    uint64_t nTime = 0;
    uint64_t Total() const { return nPort + nValue + nTime; }
};

// Moves the records a capture can hold to the front, in their order, and
// counts the others, each by its first fault (port, value, time); they are
// dropped. Times are read at the counter frequency llFrequency. Returns how
// many records are kept.
size_t DropDamagedRecords(std::span<ComRecord> records, int64_t llFrequency,
                          CDamagedRecords& damaged);
