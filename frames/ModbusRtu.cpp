/*
 * Decodes single Modbus RTU frames and checks their shape. ReadModbusBytes splits a frame into
 * unit, function, exception code and CRC, and compares the carried CRC with the one ModbusCrc
 * computes from a table. The name lookups search constant lists, and the two shape checks compare
 * lengths, byte counts and echoed fields. Nothing here keeps state between calls, so each result
 * depends on the arguments alone.
 */
#include "frames/ModbusRtu.h"

#include <algorithm>
#include <array>

namespace {

// One step of the reflected CRC for each value of the low byte.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        uint16_t crc = static_cast<uint16_t>(n);
        // Eight shifts, one per bit, put a whole byte's effect into one entry, so ModbusCrc needs
        // a single lookup per byte. Entry 1, for example, becomes 0xA001 after the first shift and
        // 0xC0C1 after the eighth.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<uint16_t>(crc >> 1);
        table[n] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

struct SName {
    int nCode;
    std::string_view name;
};

// The public function codes of the Modbus application protocol.
constexpr SName kFunctions[] = {
    {1, "Read Coils"},
    {2, "Read Discrete Inputs"},
    {3, "Read Holding Registers"},
    {4, "Read Input Registers"},
    {5, "Write Single Coil"},
    {6, "Write Single Register"},
    {7, "Read Exception Status"},
    {8, "Diagnostics"},
    {11, "Get Comm Event Counter"},
    {12, "Get Comm Event Log"},
    {15, "Write Multiple Coils"},
    {16, "Write Multiple Registers"},
    {17, "Report Server ID"},
    {20, "Read File Record"},
    {21, "Write File Record"},
    {22, "Mask Write Register"},
    {23, "Read/Write Multiple Registers"},
    {24, "Read FIFO Queue"},
    {43, "Encapsulated Interface Transport"},
};

constexpr SName kExceptions[] = {
    {1, "Illegal Function"},
    {2, "Illegal Data Address"},
    {3, "Illegal Data Value"},
    {4, "Server Device Failure"},
    {5, "Acknowledge"},
    {6, "Server Device Busy"},
    {8, "Memory Parity Error"},
    {10, "Gateway Path Unavailable"},
    {11, "Gateway Target Device Failed to Respond"},
};

// The returned view points into a string literal, so it stays valid for the whole run. An unlisted
// code gives an empty view.
template <size_t N> std::string_view FindName(const SName (&names)[N], int nCode) {
    for (const SName& entry : names)
        if (entry.nCode == nCode)
            return entry.name;
    return {};
}

} // namespace

uint16_t ModbusCrc(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    for (const uint8_t b : bytes)
        crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ b) & 0xFF]);
    return crc;
}

std::string_view ModbusFunctionName(int nFunction) {
    // Masking lets the function byte of an exception be passed unchanged: 0x83 finds the name of
    // function 3.
    return FindName(kFunctions, nFunction & ~kModbusExceptionBit);
}

std::string_view ModbusExceptionName(int nCode) {
    return FindName(kExceptions, nCode);
}

ModbusReading ReadModbusBytes(std::span<const uint8_t> bytes) {
    ModbusReading reading;
    if (bytes.size() < kModbusMinFrame) {
        reading.eRole = EModbusRole::TooShort;
        return reading;
    }
    reading.eRole = EModbusRole::Other;
    reading.nUnit = bytes[0];
    reading.bException = (bytes[1] & kModbusExceptionBit) != 0;
    reading.nFunction = static_cast<uint8_t>(bytes[1] & ~kModbusExceptionBit);
    // Length without the CRC. The size check above makes it at least 2, so unit and function never
    // overlap the CRC. An exception needs 3 here to carry a code; a 4-byte one keeps -1.
    const size_t nBody = bytes.size() - 2;
    // An exception answer is unit, function | 0x80, code, CRC.
    if (reading.bException && nBody >= 3)
        reading.nExceptionCode = bytes[2];
    reading.nCrcFound = static_cast<uint16_t>(bytes[nBody] | bytes[nBody + 1] << 8);
    reading.nCrcExpected = ModbusCrc(bytes.first(nBody));
    reading.eCrc = reading.nCrcFound == reading.nCrcExpected ? EModbusCrc::Ok : EModbusCrc::Bad;
    return reading;
}

namespace {

// The 16-bit field at a frame's offset, high byte first.
unsigned Field16(std::span<const uint8_t> frame, size_t nAt) {
    // The caller must have checked that nAt + 1 lies within the frame.
    return unsigned(frame[nAt]) << 8 | frame[nAt + 1];
}

} // namespace

bool IsModbusRequestShape(std::span<const uint8_t> frame) {
    if (frame.size() < kModbusMinFrame)
        return false;
    switch (frame[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return frame.size() == 8;
    case 15:
    case 16:
        // The size test comes first so that frame[6] exists. Nine bytes surround the data: writing
        // two registers has a byte count of 4 and a frame of 13 bytes.
        return frame.size() >= 9 && frame.size() == 9u + frame[6];
    case 23:
        // Both quantities and addresses precede the byte count at 10, so 13 bytes surround the
        // written data.
        return frame.size() >= 13 && frame.size() == 13u + frame[10];
    default:
        return true;
    }
}

// Unit and function of the two frames are not compared here; the cases follow the answer's
// function byte, so a caller has to match those itself.
bool IsModbusAnswerShape(std::span<const uint8_t> request, std::span<const uint8_t> answer) {
    if (answer.size() < kModbusMinFrame || request.size() < kModbusMinFrame)
        return false;
    if (answer[1] & kModbusExceptionBit)
        return answer.size() == 5;
    // Unit, function, count and CRC make the 5 bytes around the data. In a 4-byte answer,
    // answer[2] is a CRC byte, but 4 can never equal 5 or more, so bCounted is false.
    const bool bCounted = answer.size() == 5u + answer[2];
    switch (answer[1]) {
    case 1:
    case 2:
        // Bits are packed eight to a byte and rounded up: 10 coils need (10 + 7) / 8 = 2 bytes.
        return request.size() == 8 && bCounted && answer[2] == (Field16(request, 4) + 7) / 8;
    case 3:
    case 4:
        // Two bytes per register: a quantity of 3 needs a count of 6 and an answer of 11 bytes. A
        // quantity above 127 matches no answer, as the count is a single byte.
        return request.size() == 8 && bCounted && answer[2] == 2 * Field16(request, 4);
    case 5:
    case 6:
        return answer.size() == 8 && request.size() == 8 &&
               std::equal(answer.begin() + 2, answer.begin() + 6, request.begin() + 2);
    case 15:
    case 16:
        // The request carries data after its quantity, so it may be longer than the answer; only
        // the four bytes from offset 2 must agree.
        return answer.size() == 8 && request.size() >= 8 &&
               std::equal(answer.begin() + 2, answer.begin() + 6, request.begin() + 2);
    case 23:
        // Offset 4 holds the quantity to read; the written registers do not affect the answer's
        // length.
        return request.size() >= 13 && bCounted && answer[2] == 2 * Field16(request, 4);
    default:
        return true;
    }
}
