#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text of tick counts: intervals in a time base, and clock readings
// "hhhh:mm:ss.mmm". Stateless except for the counter frequency, so any thread
// may call them. Results are Windows-1252 bytes.
//
// A frequency above 1000 is a high-resolution counter; 1000 or less means
// every tick is a millisecond.

// Time bases stored in each record; anything outside 0..5 is a clock reading.
constexpr int TIME_BASE_US = 0;
constexpr int TIME_BASE_10US = 1;
constexpr int TIME_BASE_1MS = 2;
constexpr int TIME_BASE_200MS = 3;
constexpr int TIME_BASE_1S = 4;
constexpr int TIME_BASE_1MIN = 5;
constexpr int TIME_BASE_ABSOLUTE = 6;

// The process-wide counter frequency, set once at start from the time source
// and read by the overloads without a frequency argument. Default 1e9.
void SetCounterFrequency(int64_t frequency);
int64_t CounterFrequency();

// "µs", "10 µs", "1 ms", "200 ms", "1 Sec.", "1 Min.", "Absolut"; empty for
// any other index. The micro sign is the single byte 0xB5. The view is of
// static text.
std::string_view TimeBaseNameText(int timeBase);
std::string GetTimeBaseName(int timeBase);

// The texts below, written at p without allocating; each returns the end.
// p must have room for the longest text: a sign and 39 digits of an
// interval, or the 14 characters of a clock reading.
constexpr size_t kMaxTimeStampText = 40;
constexpr size_t kAbsoluteTimeText = 14;
char* PutTimeStamp(char* p, int64_t ticks, int timeBase, int64_t frequency);
char* PutAbsoluteTime(char* p, int64_t ticks, int64_t frequency);

// The interval of ticks in the units of timeBase as a signed decimal number
// (exact for every tick count; the microsecond bases of a fast counter can
// exceed 64 bits), or a clock reading for time base 6 and any index outside
// 0..5.
std::string FormatTimeStamp(int64_t ticks, int timeBase, int64_t frequency);
std::string FormatTimeStamp(int64_t ticks, int timeBase);

// Clock reading "%4d:%02d:%02d.%03d" of the tick count's milliseconds, of
// which only the low 32 bits count (unsigned): it wraps after 1193 hours.
std::string FormatAbsoluteTime(int64_t ticks, int64_t frequency);
std::string FormatAbsoluteTime(int64_t ticks);
