/*
 * Reads the monotonic clock for capture ticks and the system clock for calendar time.
 */
#include "platform/CTimeSource.h"

#include <time.h>

int64_t CTimeSource::GetTimeStamp() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t ns = static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    // Rounds down to whole milliseconds: 1,999,999 ns gives 1.
    return m_bHighResCounter ? ns : ns / 1'000'000;
}

int64_t CTimeSource::GetWallClockMicros() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}
