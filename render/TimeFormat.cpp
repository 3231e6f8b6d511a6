#include "render/TimeFormat.h"

#include "render/DecimalDigits.h"

#include <atomic>
#include <cstring>
#include <limits>

namespace {

// Written once at start, read by every rendering thread.
std::atomic<int64_t> g_llFrequency{1'000'000'000};

constexpr int64_t kMillisecondFrequency = 1000;
// The capture's own clock counts nanoseconds; divisions by constants derived
// from it compile to multiplications, which the log's every line needs.
constexpr int64_t kNanosecondFrequency = 1'000'000'000;

// Signed decimal at p, no fill, a minus sign for negative numbers. Takes 128
// bits because the microsecond bases of a fast counter can leave the 64-bit
// range.
char* PutDecimal(char* p, __int128 value) {
    char buffer[48];
    char* const end = buffer + sizeof(buffer);
    const bool negative = value < 0;
    unsigned __int128 magnitude =
        negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
    char* start;
    if (magnitude <= std::numeric_limits<uint64_t>::max()) {
        start = PutDigitsBefore(end, static_cast<uint64_t>(magnitude));
    } else {
        // Split off the low 19 digits, zero-filled, then the rest.
        constexpr uint64_t kTen19 = 10'000'000'000'000'000'000ULL;
        const auto low = static_cast<uint64_t>(magnitude % kTen19);
        magnitude /= kTen19;
        start = PutDigitsBefore(end, low);
        while (end - start < 19) {
            *--start = '0';
        }
        start = PutDigitsBefore(start, static_cast<uint64_t>(magnitude));
    }
    if (negative) {
        *--start = '-';
    }
    // A few characters: a loop beats a call of memcpy.
    while (start < end) {
        *p++ = *start++;
    }
    return p;
}

// Milliseconds of a tick count: the divisor is the frequency in kHz,
// truncated first. Never divides by zero: above 1000 the divisor is at least 1.
int64_t Milliseconds(int64_t ticks, int64_t frequency) {
    if (frequency == kNanosecondFrequency) {
        return ticks / (kNanosecondFrequency / 1000);
    }
    return frequency > kMillisecondFrequency ? ticks / (frequency / 1000) : ticks;
}

// ticks * scale / frequency in 128 bits, truncated toward zero; the 64-bit
// paths give the same result where the product fits, or where the scale
// divides the frequency (the same fraction, reduced), and are much cheaper.
__int128 ScaledTicks(int64_t ticks, int64_t scale, int64_t frequency) {
    if (frequency == kNanosecondFrequency && scale == 1'000'000) {
        return ticks / 1000;
    }
    if (frequency == kNanosecondFrequency && scale == 100'000) {
        return ticks / 10'000;
    }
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

std::string_view TimeBaseNameText(int timeBase) {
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

std::string GetTimeBaseName(int timeBase) {
    return std::string(TimeBaseNameText(timeBase));
}

char* PutTimeStamp(char* p, int64_t ticks, int timeBase, int64_t frequency) {
    const bool highRes = frequency > kMillisecondFrequency;
    switch (timeBase) {
    case TIME_BASE_US:
        // A millisecond count times 1000 may leave 64 bits: multiply in 128.
        return PutDecimal(p, highRes ? ScaledTicks(ticks, 1'000'000, frequency)
                                     : static_cast<__int128>(ticks) * 1000);
    case TIME_BASE_10US:
        return PutDecimal(p, highRes ? ScaledTicks(ticks, 100'000, frequency)
                                     : static_cast<__int128>(ticks) * 100);
    case TIME_BASE_1MS:
        return PutDecimal(p, Milliseconds(ticks, frequency));
    case TIME_BASE_200MS:
        return PutDecimal(p, Milliseconds(ticks, frequency) / 200);
    case TIME_BASE_1S:
        return PutDecimal(p, Milliseconds(ticks, frequency) / 1000);
    case TIME_BASE_1MIN:
        return PutDecimal(p, Milliseconds(ticks, frequency) / 60000);
    default:
        return PutAbsoluteTime(p, ticks, frequency);
    }
}

char* PutAbsoluteTime(char* p, int64_t ticks, int64_t frequency) {
    const auto ms = static_cast<uint32_t>(Milliseconds(ticks, frequency));
    const uint32_t hours = ms / 3'600'000; // at most 1193: four places always suffice
    const uint32_t minutes = ms % 3'600'000 / 60'000;
    const uint32_t seconds = ms % 60'000 / 1000;
    const uint32_t millis = ms % 1000;

    std::memcpy(p, "    ", 4);
    PutDigitsBefore(p + 4, hours);
    p[4] = ':';
    PutTwoDigits(p + 5, minutes);
    p[7] = ':';
    PutTwoDigits(p + 8, seconds);
    p[10] = '.';
    p[11] = static_cast<char>('0' + millis / 100);
    PutTwoDigits(p + 12, millis % 100);
    return p + kAbsoluteTimeText;
}

std::string FormatTimeStamp(int64_t ticks, int timeBase, int64_t frequency) {
    char text[kMaxTimeStampText];
    return std::string(text, PutTimeStamp(text, ticks, timeBase, frequency));
}

std::string FormatTimeStamp(int64_t ticks, int timeBase) {
    return FormatTimeStamp(ticks, timeBase, CounterFrequency());
}

std::string FormatAbsoluteTime(int64_t ticks, int64_t frequency) {
    char text[kAbsoluteTimeText];
    return std::string(text, PutAbsoluteTime(text, ticks, frequency));
}

std::string FormatAbsoluteTime(int64_t ticks) {
    return FormatAbsoluteTime(ticks, CounterFrequency());
}
