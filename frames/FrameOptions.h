#pragma once
#include "platform/SerialLineParams.h"

#include <cstdint>
#include <string_view>

// How frames are read beyond their bytes.
enum class EFrameProtocol { None, ModbusRtu };

// The protocol as the settings file writes it: "Keines" or "Modbus RTU".
std::string_view FrameProtocolSettingText(EFrameProtocol eProtocol);
// The protocol a settings value names, without regard to case and blanks
// around it; anything else (a missing or broken value) is None.
EFrameProtocol FrameProtocolFromSetting(std::string_view text);

// Above this baud rate Modbus RTU fixes the gap instead of scaling it.
constexpr uint32_t kFixedGapAboveBaud = 19200;
constexpr int64_t kFixedGapNs = 1'750'000;

// Bits of one character on the line: start bit, data bits, a parity bit
// for E, O, M and S, stop bits. Values outside what a port takes count as
// 8 data bits, no parity and 1 stop bit.
int CharacterBits(const SerialLineParams& params);

// The automatic frame gap: 3.5 character times at the line settings, and
// 1.75 ms above 19200 baud (also for a baud rate of 0, which no line has).
int64_t AutoFrameGapNs(const SerialLineParams& params);

// The gap a setting in microseconds gives: 0 or less is automatic.
int64_t FrameGapNs(const SerialLineParams& params, int nSettingUs);

// Everything the frame building and reading need.
struct FrameOptions {
    int64_t llGapNs = kFixedGapNs;
    EFrameProtocol eProtocol = EFrameProtocol::None;
    int64_t llFrequency = 1'000'000'000; // ticks per second of the records' times
};
