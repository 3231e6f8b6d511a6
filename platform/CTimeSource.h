#pragma once
#include <cstdint>

// The capture clock. Ticks are CLOCK_MONOTONIC nanoseconds; the millisecond
// mode stands for a machine without a high-resolution counter and keeps that
// path of the time arithmetic alive and testable. Fixed after construction,
// so any thread may call GetTimeStamp.
class CTimeSource {
  public:
    static constexpr int64_t kHighResFrequency = 1'000'000'000;
    static constexpr int64_t kMillisecondFrequency = 1000;

    explicit CTimeSource(bool highResolution = true)
        : m_bHighResCounter(highResolution),
          m_llFrequency(highResolution ? kHighResFrequency : kMillisecondFrequency) {}

    int64_t GetTimeStamp() const;
    // The system clock (CLOCK_REALTIME) in microseconds since the Unix
    // epoch: when a run began, for files that carry calendar times.
    static int64_t GetWallClockMicros();

    const bool m_bHighResCounter;
    const int64_t m_llFrequency;
};
