#include "render/TimeFormat.h"

#include <atomic>
#include <limits>

namespace {

// Written once at start, read by every rendering thread.
std::atomic<int64_t> g_llFrequency{1'000'000'000};

constexpr int64_t kMillisecondFrequency = 1000;

// Two decimal digits per step keeps the number of divisions low.
constexpr char kDigitPairs[] = "00010203040506070809"
                               "10111213141516171819"
                               "20212223242526272829"
                               "30313233343536373839"
                               "40414243444546474849"
                               "50515253545556575859"
                               "60616263646566676869"
                               "70717273747576777879"
                               "80818283848586878889"
                               "90919293949596979899";

// Writes the digits of n so that they end at end; returns their start.
char* WriteDigits(char* end, uint64_t n) {
    while (n >= 100) {
        const unsigned pair = static_cast<unsigned>(n % 100) * 2;
        n /= 100;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    }
    if (n >= 10) {
        *--end = kDigitPairs[n * 2 + 1];
        *--end = kDigitPairs[n * 2];
    } else {
        *--end = static_cast<char>('0' + n);
    }
    return end;
}

// Signed decimal, no fill, a minus sign for negative numbers. Takes 128 bits
// because the microsecond bases of a fast counter can leave the 64-bit range.
std::string DecimalText(__int128 value) {
    char buffer[48];
    char* const end = buffer + sizeof(buffer);
    const bool negative = value < 0;
    unsigned __int128 magnitude =
        negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
    char* start;
    if (magnitude <= std::numeric_limits<uint64_t>::max()) {
        start = WriteDigits(end, static_cast<uint64_t>(magnitude));
    } else {
        // Split off the low 19 digits, zero-filled, then the rest.
        constexpr uint64_t kTen19 = 10'000'000'000'000'000'000ULL;
        const auto low = static_cast<uint64_t>(magnitude % kTen19);
        magnitude /= kTen19;
        start = WriteDigits(end, low);
        while (end - start < 19) {
            *--start = '0';
        }
        start = WriteDigits(start, static_cast<uint64_t>(magnitude));
    }
    if (negative) {
        *--start = '-';
    }
    return std::string(start, end);
}

// Milliseconds of a tick count: the divisor is the frequency in kHz,
// truncated first. Never divides by zero: above 1000 the divisor is at least 1.
int64_t Milliseconds(int64_t ticks, int64_t frequency) {
    return frequency > kMillisecondFrequency ? ticks / (frequency / 1000) : ticks;
}

// ticks * scale / frequency in 128 bits, truncated toward zero; the 64-bit
// path gives the same result where the product fits and is much cheaper.
__int128 ScaledTicks(int64_t ticks, int64_t scale, int64_t frequency) {
    const int64_t limit = std::numeric_limits<int64_t>::max() / scale;
    if (ticks <= limit && ticks >= -limit) {
        return ticks * scale / frequency;
    }
    return static_cast<__int128>(ticks) * scale / frequency;
}

} // namespace

void SetCounterFrequency(int64_t frequency) {
    g_llFrequency.store(frequency, std::memory_order_relaxed);
}

int64_t CounterFrequency() {
    return g_llFrequency.load(std::memory_order_relaxed);
}

std::string GetTimeBaseName(int timeBase) {
    switch (timeBase) {
    case TIME_BASE_US:
        return "\xB5s";
    case TIME_BASE_10US:
        return "10 \xB5s";
    case TIME_BASE_1MS:
        return "1 ms";
    case TIME_BASE_200MS:
        return "200 ms";
    case TIME_BASE_1S:
        return "1 Sec.";
    case TIME_BASE_1MIN:
        return "1 Min.";
    case TIME_BASE_ABSOLUTE:
        return "Absolut";
    default:
        return {};
    }
}

std::string FormatTimeStamp(int64_t ticks, int timeBase, int64_t frequency) {
    const bool highRes = frequency > kMillisecondFrequency;
    const int64_t ms = Milliseconds(ticks, frequency);
    switch (timeBase) {
    case TIME_BASE_US:
        // A millisecond count times 1000 may leave 64 bits: multiply in 128.
        return DecimalText(highRes ? ScaledTicks(ticks, 1'000'000, frequency)
                                   : static_cast<__int128>(ms) * 1000);
    case TIME_BASE_10US:
        return DecimalText(highRes ? ScaledTicks(ticks, 100'000, frequency)
                                   : static_cast<__int128>(ms) * 100);
    case TIME_BASE_1MS:
        return DecimalText(ms);
    case TIME_BASE_200MS:
        return DecimalText(ms / 200);
    case TIME_BASE_1S:
        return DecimalText(ms / 1000);
    case TIME_BASE_1MIN:
        return DecimalText(ms / 60000);
    default:
        return FormatAbsoluteTime(ticks, frequency);
    }
}

std::string FormatTimeStamp(int64_t ticks, int timeBase) {
    return FormatTimeStamp(ticks, timeBase, CounterFrequency());
}

std::string FormatAbsoluteTime(int64_t ticks, int64_t frequency) {
    const auto ms = static_cast<uint32_t>(Milliseconds(ticks, frequency));
    const uint32_t hours = ms / 3'600'000; // at most 1193: four places always suffice
    const uint32_t minutes = ms % 3'600'000 / 60'000;
    const uint32_t seconds = ms % 60'000 / 1000;
    const uint32_t millis = ms % 1000;

    char text[14];
    char* const hoursEnd = text + 4;
    for (char* p = WriteDigits(hoursEnd, hours); p > text;) {
        *--p = ' ';
    }
    text[4] = ':';
    text[5] = kDigitPairs[minutes * 2];
    text[6] = kDigitPairs[minutes * 2 + 1];
    text[7] = ':';
    text[8] = kDigitPairs[seconds * 2];
    text[9] = kDigitPairs[seconds * 2 + 1];
    text[10] = '.';
    text[11] = static_cast<char>('0' + millis / 100);
    text[12] = kDigitPairs[millis % 100 * 2];
    text[13] = kDigitPairs[millis % 100 * 2 + 1];
    return std::string(text, sizeof(text));
}

std::string FormatAbsoluteTime(int64_t ticks) {
    return FormatAbsoluteTime(ticks, CounterFrequency());
}
