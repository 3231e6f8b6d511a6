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

// Whether a whole frame (CRC included) has the length a request of its
// function has: 8 bytes for functions 1 to 6, a byte count that fits for
// 15, 16 and 23. Other functions are not checked. On a line where the
// master's frames and the slave's share unit and function, this tells a
// slave's answer from a request, so one lost frame cannot swap the roles.
bool IsModbusRequestShape(std::span<const uint8_t> frame);
// Whether a frame has the shape of the answer to a request: an exception
// is 5 bytes; functions 1 to 4 return the byte count the request's
// quantity asks for, 5 and 6 echo the request, 15 and 16 echo its address
// and quantity, 23 returns the registers it read. Other functions are not
// checked.
bool IsModbusAnswerShape(std::span<const uint8_t> request, std::span<const uint8_t> answer);
