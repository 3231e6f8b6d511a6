/*
 * Checks how counter ticks become text, either as a whole number in a chosen unit or as a clock
 * reading. Both depend on the counter frequency, which is passed with the call or taken from one
 * value shared by the whole process. The tables pass it and so depend on no other test; the tests
 * of the shared value set it through a scope object that puts the default back. The extreme 64-bit
 * values are there to catch overflow and sign errors.
 */
#include "render/TimeFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Times one million for microseconds this no longer fits 64 bits, so the expected texts run to 22
// digits.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kNs = 1'000'000'000;
// The divisor is the frequency divided by 1000 and cut to a whole number. It gives milliseconds
// slightly too large: 3723 seconds of ticks divided by 1193 are 3723567 ms, hence 1:02:03.567 in
// the tables and not 1:02:03.000.
constexpr int64_t kPit = 1'193'182; // divisor 1193

struct StampCase {
    int64_t frequency;
    int64_t ticks;
    // 0 to 5 are microseconds, 10 microseconds, milliseconds, 200 milliseconds, seconds and
    // minutes; 6 and values outside this range give a clock reading.
    int timeBase;
    const char* text;
};

// Results are cut towards zero, also below zero: -1500 ms are -7 units of 200 ms, not -8, and -999
// ms are "0" seconds without a minus sign.
const StampCase kStampCases[] = {
    // Millisecond counter: ticks are milliseconds.
    {1000, 1000, 0, "1000000"},
    {1000, 1000, 1, "100000"},
    {1000, 1000, 2, "1000"},
    {1000, 1000, 3, "5"},
    {1000, 1000, 4, "1"},
    {1000, 1000, 5, "0"},
    {1000, 3723004, 3, "18615"},
    {1000, 3723004, 5, "62"},
    {1000, 3723004, 6, "   1:02:03.004"},
    {1000, -1500, 0, "-1500000"},
    {1000, -1500, 2, "-1500"},
    {1000, -1500, 3, "-7"},
    {1000, -1500, 4, "-1"},
    {1000, -999, 4, "0"},
    {1000, kMax, 0, "9223372036854775807000"},
    {1000, kMax, 1, "922337203685477580700"},
    {1000, kMax, 2, "9223372036854775807"},
    {1000, kMax, 3, "46116860184273879"},
    {1000, kMax, 5, "153722867280912"},
    {1000, kMin, 0, "-9223372036854775808000"},
    {1000, kMin, 1, "-922337203685477580800"},
    {1000, kMin, 2, "-9223372036854775808"},
    {1000, kMin, 5, "-153722867280912"},
    // 1001 is already a high-resolution counter, with divisor 1.
    {1001, 1001, 0, "1000000"},
    {1001, 1001, 1, "100000"},
    {1001, 1001, 2, "1001"},
    {1001, 1000, 0, "999000"},
    {1001, 1000, 1, "99900"},
    {1001, -1000, 0, "-999000"},
    {1001, kMax, 0, "9214157878975800006993"},
    {1001, kMax, 1, "921415787897580000699"},
    {1001, kMin, 0, "-9214157878975800007992"},
    {1001, 1001, 6, "   0:00:01.001"},
    // PC timer frequency: microseconds exact, milliseconds by divisor 1193.
    {kPit, kPit, 0, "1000000"},
    {kPit, kPit, 1, "100000"},
    {kPit, kPit, 2, "1000"},
    {kPit, kPit, 3, "5"},
    {kPit, kPit, 4, "1"},
    {kPit, 1, 0, "0"},
    {kPit, 2, 0, "1"},
    {kPit, -kPit, 0, "-1000000"},
    {kPit, -kPit, 2, "-1000"},
    {kPit, kMax, 0, "7730063005354401765"},
    {kPit, kMax, 2, "7731242277330071"},
    {kPit, kMin, 1, "-773006300535440176"},
    {kPit, kPit * 3723, 6, "   1:02:03.567"},
    // Nanosecond clock.
    {kNs, kNs, 0, "1000000"},
    {kNs, kNs, 1, "100000"},
    {kNs, kNs, 2, "1000"},
    {kNs, kNs, 4, "1"},
    {kNs, 123456789, 0, "123456"},
    {kNs, 123456789, 1, "12345"},
    {kNs, 123456789, 2, "123"},
    {kNs, -999, 0, "0"},
    {kNs, -1000, 0, "-1"},
    {kNs, kMax, 0, "9223372036854775"},
    {kNs, kMax, 5, "153722867"},
    {kNs, kMin, 0, "-9223372036854775"},
    // Zero is zero in every unit.
    {1000, 0, 0, "0"},
    {1000, 0, 5, "0"},
    {kNs, 0, 0, "0"},
    {kNs, 0, 1, "0"},
    {kNs, 0, 3, "0"},
    // Any other time base is a clock reading.
    {1000, 3723004, 7, "   1:02:03.004"},
    {1000, 3723004, -1, "   1:02:03.004"},
    {1000, 3723004, 255, "   1:02:03.004"},
    {kNs, 3723004000000, -128, "   1:02:03.004"},
};

struct ClockCase {
    int64_t frequency;
    int64_t ticks;
    const char* text;
};

// Hours are padded with blanks to four places, which is enough: 32 bits of milliseconds end at
// 1193 hours. A negative time wraps round, so -5000 ms count as 4294962296 and read
// 1193:02:42.296.
const ClockCase kClockCases[] = {
    {1000, 0, "   0:00:00.000"},
    {1000, 3723004, "   1:02:03.004"},
    {1000, 86400000, "  24:00:00.000"}, // hours do not wrap at a day
    {1000, 4294967295, "1193:02:47.295"},
    // Only the low 32 bits of the milliseconds count.
    {1000, 4294967296, "   0:00:00.000"},
    {1000, 4294967296 + 3723004, "   1:02:03.004"},
    {1000, -1, "1193:02:47.295"},
    {1000, -5000, "1193:02:42.296"},
    {1000, kMin, "   0:00:00.000"},
    {1000, kMax, "1193:02:47.295"},
    {1001, 1001, "   0:00:01.001"},
    {kPit, kPit * 3723, "   1:02:03.567"},
    {kPit, kMax, " 138:00:19.351"},
    {kNs, 3723004999999, "   1:02:03.004"},
    {kNs, (4294967296 + 3723004) * 1'000'000, "   1:02:03.004"},
    {kNs, kMax, " 577:00:52.342"},
    {kNs, kMin, " 616:01:54.954"},
};

// Sets the process-wide frequency for one test and puts the default back.
class CounterFrequencyScope {
  public:
    explicit CounterFrequencyScope(int64_t frequency) { SetCounterFrequency(frequency); }
    // Puts back the fixed default, not the value found at the start, so scopes must not be nested.
    ~CounterFrequencyScope() { SetCounterFrequency(kNs); }
};

} // namespace

TEST(FormatTimeStamp, TableOfFrequenciesAndTimeBases) {
    for (const StampCase& c : kStampCases) {
        EXPECT_EQ(FormatTimeStamp(c.ticks, c.timeBase, c.frequency), c.text)
            << "F " << c.frequency << " T " << c.ticks << " b " << c.timeBase;
    }
}

TEST(FormatAbsoluteTime, TableOfClockReadings) {
    for (const ClockCase& c : kClockCases) {
        EXPECT_EQ(FormatAbsoluteTime(c.ticks, c.frequency), c.text)
            << "F " << c.frequency << " T " << c.ticks;
    }
}

// A frequency of zero or below is no high-resolution counter: ticks are read
// as milliseconds, never divided by.
TEST(FormatTimeStamp, NonPositiveFrequencyReadsMilliseconds) {
    // The lowest 64-bit value is included because it cannot be negated without overflow.
    for (int64_t frequency : {int64_t{0}, int64_t{-1}, kMin}) {
        EXPECT_EQ(FormatTimeStamp(1500, 2, frequency), "1500");
        EXPECT_EQ(FormatTimeStamp(1500, 0, frequency), "1500000");
        EXPECT_EQ(FormatAbsoluteTime(3723004, frequency), "   1:02:03.004");
    }
}

TEST(CounterFrequency, DefaultIsTheNanosecondClockAndSettingItApplies) {
    // Holds only if each test that ran earlier in this process has put the default back.
    EXPECT_EQ(CounterFrequency(), kNs);
    EXPECT_EQ(FormatTimeStamp(kNs, 2), "1000");
    EXPECT_EQ(FormatAbsoluteTime(3723004000000), "   1:02:03.004");
    {
        // The same calls as above without a frequency must now follow the new one: 3723004 ticks
        // are milliseconds here, while the nanosecond clock needed a million times as many.
        CounterFrequencyScope scope(1000);
        EXPECT_EQ(CounterFrequency(), 1000);
        EXPECT_EQ(FormatTimeStamp(1000, 0), "1000000");
        EXPECT_EQ(FormatTimeStamp(3723004, 6), "   1:02:03.004");
        EXPECT_EQ(FormatAbsoluteTime(3723004), "   1:02:03.004");
    }
    {
        CounterFrequencyScope scope(kPit);
        EXPECT_EQ(FormatTimeStamp(kPit, 2), "1000");
        EXPECT_EQ(FormatAbsoluteTime(kPit * 3723), "   1:02:03.567");
    }
}

TEST(GetTimeBaseName, NamesAndEmptyOutsideTheRange) {
    // Texts are Windows-1252 bytes, so the micro sign is 0xB5 and not the two bytes of UTF-8.
    const char* const names[7] = {"\xB5s",  "10 \xB5s", "1 ms",   "200 ms",
                                  "1 Sec.", "1 Min.",   "Absolut"};
    for (int b = 0; b < 7; ++b) {
        EXPECT_EQ(GetTimeBaseName(b), names[b]) << b;
    }
    EXPECT_EQ(GetTimeBaseName(0).size(), 2u); // the micro sign is one byte
    // 255 and -128 are the ends of an unsigned and a signed byte, the lowest int the end of the
    // whole range; none may be used as an index into the names.
    for (int b : {7, -1, 255, -128, std::numeric_limits<int>::min()}) {
        EXPECT_EQ(GetTimeBaseName(b), "") << b;
    }
}
