#pragma once
#include <cstdint>
#include <cstring>

// Decimal digits written straight into the caller's buffer, two per step:
// the renderers make a text per record and must not allocate for it. Inline,
// since a log line calls them a handful of times.

inline constexpr char kDigitPairs[] = "00010203040506070809"
                                      "10111213141516171819"
                                      "20212223242526272829"
                                      "30313233343536373839"
                                      "40414243444546474849"
                                      "50515253545556575859"
                                      "60616263646566676869"
                                      "70717273747576777879"
                                      "80818283848586878889"
                                      "90919293949596979899";

// The two digits of n (0..99) at p.
inline void PutTwoDigits(char* p, unsigned n) {
    std::memcpy(p, kDigitPairs + n * 2, 2);
}

// The digits of n, written so that they end at pEnd (at most 20 of them);
// returns where they start.
inline char* PutDigitsBefore(char* pEnd, uint64_t n) {
    while (n >= 100) {
        pEnd -= 2;
        PutTwoDigits(pEnd, static_cast<unsigned>(n % 100));
        n /= 100;
    }
    if (n >= 10) {
        pEnd -= 2;
        PutTwoDigits(pEnd, static_cast<unsigned>(n));
    } else {
        *--pEnd = static_cast<char>('0' + n);
    }
    return pEnd;
}

// printf's "%0*lld" of n at p: at least nWidth characters, zeros after the
// minus sign. Returns the end; at most 20 characters or nWidth, whichever
// is more, are written.
inline char* PutZeroFilled(char* p, int64_t n, int nWidth) {
    const bool bNegative = n < 0;
    const uint64_t nMagnitude = bNegative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    char digits[20];
    char* const pDigitsEnd = digits + sizeof digits;
    const char* const pStart = PutDigitsBefore(pDigitsEnd, nMagnitude);
    const int nDigits = static_cast<int>(pDigitsEnd - pStart);
    if (bNegative)
        *p++ = '-';
    for (int nFill = nWidth - nDigits - (bNegative ? 1 : 0); nFill > 0; --nFill)
        *p++ = '0';
    for (int i = 0; i < nDigits; ++i)
        p[i] = pStart[i];
    return p + nDigits;
}
