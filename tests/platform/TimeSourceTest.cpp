/*
 * Checks both modes of the clock by sleeping between two time stamps and comparing their
 * difference with the unit m_llFrequency gives.
 */
#include "platform/CTimeSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(TimeSource, HighResolutionCountsNanoseconds) {
    const CTimeSource clock;
    EXPECT_TRUE(clock.m_bHighResCounter);
    EXPECT_EQ(clock.m_llFrequency, 1'000'000'000);
    const int64_t a = clock.GetTimeStamp();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int64_t b = clock.GetTimeStamp();
    // 20 ms at 1'000'000'000 counts per second is 20'000'000 counts.
    EXPECT_GE(b - a, 20'000'000);
    EXPECT_LT(b - a, 2'000'000'000);
}

TEST(TimeSource, MillisecondModeCountsMilliseconds) {
    const CTimeSource clock(false);
    EXPECT_FALSE(clock.m_bHighResCounter);
    EXPECT_EQ(clock.m_llFrequency, 1000);
    const int64_t a = clock.GetTimeStamp();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int64_t b = clock.GetTimeStamp();
    EXPECT_GE(b - a, 29);
    // A count still in nanoseconds would be about 30'000'000 and fail here.
    EXPECT_LT(b - a, 2000);
}
