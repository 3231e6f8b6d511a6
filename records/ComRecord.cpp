/*
 * Turns a record into its stored bytes and back, field by field through PutLE and GetLE. These
 * shift values instead of copying memory, so the host's byte order has no influence. The writer
 * and the reader spell out the same offsets and must change together.
 */
#include "ComRecord.h"
#include <type_traits>

namespace {

template <typename T> void PutLE(uint8_t* p, T v) {
    auto u = static_cast<std::make_unsigned_t<T>>(v);
    for (size_t i = 0; i < sizeof(T); ++i) {
        p[i] = static_cast<uint8_t>(u >> (8 * i));
    }
}

template <typename T> T GetLE(const uint8_t* p) {
    std::make_unsigned_t<T> u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        // Widened before the shift: a bare byte promotes only to int, too narrow for the shifts of
        // up to 56 that an int64_t needs.
        u |= static_cast<std::make_unsigned_t<T>>(p[i]) << (8 * i);
    }
    return static_cast<T>(u);
}

} // namespace

void WriteComRecord(const ComRecord& r, std::span<uint8_t, kComRecordSize> out) {
    uint8_t* p = out.data();
    // Clears bytes 2, 3 and 13 to 15, which no field below overwrites.
    for (size_t i = 0; i < kComRecordSize; ++i) {
        p[i] = 0;
    }
    PutLE<int16_t>(p + 0, r.value);
    PutLE<int32_t>(p + 4, r.index);
    p[8] = r.displayMode;
    p[9] = r.timeBase;
    p[10] = r.port;
    p[11] = r.firstPort;
    p[12] = r.secondPort;
    PutLE<int64_t>(p + 16, r.delta);
    PutLE<int64_t>(p + 24, r.sinceStart);
}

ComRecord ReadComRecord(std::span<const uint8_t, kComRecordSize> in) {
    const uint8_t* p = in.data();
    ComRecord r;
    r.value = GetLE<int16_t>(p + 0);
    r.index = GetLE<int32_t>(p + 4);
    r.displayMode = p[8];
    r.timeBase = p[9];
    r.port = p[10];
    r.firstPort = p[11];
    r.secondPort = p[12];
    r.delta = GetLE<int64_t>(p + 16);
    r.sinceStart = GetLE<int64_t>(p + 24);
    return r;
}

bool SameRecordFields(const ComRecord& a, const ComRecord& b) {
    return a.value == b.value && a.index == b.index && a.displayMode == b.displayMode &&
           a.timeBase == b.timeBase && a.port == b.port && a.firstPort == b.firstPort &&
           a.secondPort == b.secondPort && a.delta == b.delta && a.sinceStart == b.sinceStart;
}
