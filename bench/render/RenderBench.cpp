// Cost of one rendering call: views and the log writer render every record,
// at up to millions of records per second.
#include "render/TimeFormat.h"
#include "render/ValueFormat.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace {

// Times value and time formatting one call per iteration, with two snprintf loops as a yardstick.
// Each benchmark builds its table of 1024 inputs before the timed loop and then cycles through it,
// so setup stays out of the figure and no single input decides the result.
constexpr int64_t kNs = 1'000'000'000;

// A spread of values like real traffic: bytes, control characters, events.
std::vector<int> Values() {
    std::vector<int> values;
    for (int i = 0; i < 1024; ++i) {
        // Every 17th entry lies in 9010 to 9015 (i = 17 gives 9015); the others step through the
        // bytes, 37 being odd and so reaching all 256.
        values.push_back(i % 17 == 0 ? 9010 + i % 6 : (i * 37) % 256);
    }
    return values;
}

// Intervals from microseconds to hours, in nanosecond ticks.
std::vector<int64_t> Ticks() {
    std::vector<int64_t> ticks;
    int64_t t = 1234;
    for (int i = 0; i < 1024; ++i) {
        ticks.push_back(t);
        // The modulus keeps t below 5000 s, about 1 h 23 min, and t * 7 far from overflow; 1234 is
        // followed by 20983.
        t = (t * 7 + 12345) % 5'000'000'000'000;
    }
    return ticks;
}

void BM_FormatValue(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const std::vector<int> values = Values();
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index only because the table holds 1024 entries, a power of two;
        // DoNotOptimize keeps the unused result from being dropped.
        benchmark::DoNotOptimize(FormatValue(mode, values[i++ & 1023]));
    }
}
BENCHMARK(BM_FormatValue)->Arg(0)->Arg(1)->Arg(2);

void BM_FormatTimeStamp(benchmark::State& state) {
    const int timeBase = static_cast<int>(state.range(0));
    const std::vector<int64_t> ticks = Ticks();
    SetCounterFrequency(kNs);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatTimeStamp(ticks[i++ & 1023], timeBase));
    }
}
BENCHMARK(BM_FormatTimeStamp)->DenseRange(0, 6);

void BM_FormatTimeStampMilliseconds(benchmark::State& state) {
    const int timeBase = static_cast<int>(state.range(0));
    const std::vector<int64_t> ticks = Ticks();
    size_t i = 0;
    for (auto _ : state) {
        // Ticks become whole milliseconds, matching the 1000 passed along; the first three entries
        // turn into 0.
        benchmark::DoNotOptimize(FormatTimeStamp(ticks[i++ & 1023] / 1'000'000, timeBase, 1000));
    }
}
BENCHMARK(BM_FormatTimeStampMilliseconds)->Arg(0)->Arg(2)->Arg(6);

void BM_FormatAbsoluteTime(benchmark::State& state) {
    const std::vector<int64_t> ticks = Ticks();
    SetCounterFrequency(kNs);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatAbsoluteTime(ticks[i++ & 1023]));
    }
}
BENCHMARK(BM_FormatAbsoluteTime);

// The printf-style way, for comparison with the hand-written digits.
void BM_SnprintfClockReading(benchmark::State& state) {
    const std::vector<int64_t> ticks = Ticks();
    size_t i = 0;
    for (auto _ : state) {
        // At most 4,999,999, so 32 bits suffice; that value prints as 1:23:19.999.
        const auto ms = static_cast<uint32_t>(ticks[i++ & 1023] / 1'000'000);
        char text[32];
        const int n = std::snprintf(text, sizeof(text), "%4u:%02u:%02u.%03u", ms / 3600000,
                                    ms % 3600000 / 60000, ms % 60000 / 1000, ms % 1000);
        // Building the string is timed too.
        benchmark::DoNotOptimize(std::string(text, n));
    }
}
BENCHMARK(BM_SnprintfClockReading);

void BM_SnprintfNumber(benchmark::State& state) {
    const std::vector<int64_t> ticks = Ticks();
    size_t i = 0;
    for (auto _ : state) {
        char text[32];
        const int n = std::snprintf(text, sizeof(text), "%" PRId64, ticks[i++ & 1023] / 1000);
        benchmark::DoNotOptimize(std::string(text, n));
    }
}
BENCHMARK(BM_SnprintfNumber);

} // namespace

BENCHMARK_MAIN();
