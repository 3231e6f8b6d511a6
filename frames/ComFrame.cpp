#include "frames/ComFrame.h"

int64_t TicksToMicroseconds(int64_t llTicks, int64_t llFrequency) {
    if (llFrequency <= 0)
        return 0;
    // A 128-bit product: ticks near the int64 limit times a million. A
    // counter slower than a megahertz may give more than int64 holds.
    const __int128 q = static_cast<__int128>(llTicks) * 1'000'000 / llFrequency;
    if (q > INT64_MAX)
        return INT64_MAX;
    if (q < INT64_MIN)
        return INT64_MIN;
    return static_cast<int64_t>(q);
}

int64_t ComFrame::FirstMicroseconds() const {
    return TicksToMicroseconds(llFirstTicks, llFrequency);
}

int64_t ComFrame::LastMicroseconds() const {
    return TicksToMicroseconds(llLastTicks, llFrequency);
}
