#pragma once
#include "frames/ComFrame.h"

#include <cstdint>
#include <span>
#include <string_view>

// A Modbus RTU frame is unit, function, data, then the CRC low byte first.
constexpr size_t kModbusMinFrame = 4;
constexpr uint8_t kModbusExceptionBit = 0x80;

// CRC-16 of Modbus: polynomial 0xA001 (reflected 0x8005), start 0xFFFF.
uint16_t ModbusCrc(std::span<const uint8_t> bytes);

// The name the Modbus application protocol gives a public function code
// ("Read Holding Registers"); empty for a code it does not name. The
// exception bit is ignored.
std::string_view ModbusFunctionName(int nFunction);
// The name of an exception code ("Illegal Data Address"); empty for a code
// the protocol does not name.
std::string_view ModbusExceptionName(int nCode);

// Unit, function, exception and CRC of one frame's bytes, on its own: the
// role is TooShort, or Other until a CModbusMatcher places the frame among
// its neighbours.
ModbusReading ReadModbusBytes(std::span<const uint8_t> bytes);
