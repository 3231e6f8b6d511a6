#pragma once
#include <cstddef>
#include <cstdint>

// The bulk traffic of the line simulator: byte i of port p is
// (i + 17 * p) mod 251. The period 251 is prime and does not divide any
// buffer size, so a lost, doubled or reordered byte shows at once.
inline uint8_t LinePatternByte(int nPort, uint64_t nIndex) {
    return static_cast<uint8_t>((nIndex + 17u * static_cast<uint64_t>(nPort)) % 251u);
}

// Index of the first byte of data (which starts at nFirst) that breaks the
// pattern, or nSize when all fit.
inline size_t LinePatternMismatch(int nPort, uint64_t nFirst, const uint8_t* data, size_t nSize) {
    for (size_t i = 0; i < nSize; ++i) {
        if (data[i] != LinePatternByte(nPort, nFirst + i)) {
            return i;
        }
    }
    return nSize;
}
