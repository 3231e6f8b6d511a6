#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// One stored capture record. The layout is binding: capture files are plain
// arrays of these 32-byte records, little-endian, and the reserved bytes
// carry no meaning.
struct ComRecord {
    int16_t value = 0; // byte 0..255 or a value code
    uint8_t reserved1[2] = {};
    int32_t index = 0;       // position in its capture buffer when stored
    uint8_t displayMode = 0; // 0 hex, 1 pure hex, 2 ASCII
    uint8_t timeBase = 0;    // time base index 0..6
    uint8_t port = 0;        // COM port the record came from
    uint8_t firstPort = 0;   // first interface's port when stored
    uint8_t secondPort = 0;  // second interface's port when stored
    uint8_t reserved2[3] = {};
    int64_t delta = 0;      // ticks since the previous record of the same port
    int64_t sinceStart = 0; // ticks since the port's start time
};

constexpr size_t kComRecordSize = 32;

static_assert(sizeof(ComRecord) == kComRecordSize);
static_assert(offsetof(ComRecord, value) == 0);
static_assert(offsetof(ComRecord, index) == 4);
static_assert(offsetof(ComRecord, displayMode) == 8);
static_assert(offsetof(ComRecord, timeBase) == 9);
static_assert(offsetof(ComRecord, port) == 10);
static_assert(offsetof(ComRecord, firstPort) == 11);
static_assert(offsetof(ComRecord, secondPort) == 12);
static_assert(offsetof(ComRecord, delta) == 16);
static_assert(offsetof(ComRecord, sinceStart) == 24);

// Explicit byte order, so a capture file reads the same on every host.
// Reserved bytes are written as zero and ignored when read.
void WriteComRecord(const ComRecord& record, std::span<uint8_t, kComRecordSize> out);
ComRecord ReadComRecord(std::span<const uint8_t, kComRecordSize> in);

// Whether two records agree in every field that carries meaning; the
// reserved bytes do not count.
bool SameRecordFields(const ComRecord& a, const ComRecord& b);
