/*
 * Checks the Modbus RTU helpers against literal frames whose expected results stand beside them in
 * tables. The first tests take a frame alone: its CRC, then the fields ReadModbusBytes extracts,
 * then the lengths too short to read. The name lookups follow, and last the shape checks, where an
 * answer is judged against the request it belongs to. The tests share no state, so they can run in
 * any order.
 */
#include "frames/ModbusRtu.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ModbusRtu, CrcOfKnownFrames) {
    struct SCase {
        std::vector<uint8_t> body;
        uint16_t nCrc; // as sent: low byte first
    } const cases[] = {
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x03}, 0xCB05},
        {{0x01, 0x03, 0x01, 0x00, 0x00, 0x03}, 0x3704},
        {{0x01, 0x83, 0x02}, 0xF1C0},
        {{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}, 0x8776}, // the protocol guide's example
        {{}, 0xFFFF},
    };
    // The empty body is a case too: with no byte to work in, the CRC keeps its start value 0xFFFF.
    for (const SCase& c : cases)
        EXPECT_EQ(ModbusCrc(c.body), c.nCrc) << c.body.size() << " bytes";
}

// The top bit of the function byte marks an exception and is taken off the reported function: 0x83
// reads as function 3 with the exception flag, and 0x90 as 0x10. The code after it is reported
// only if a byte is left before the CRC, else -1.
TEST(ModbusRtu, ReadsUnitFunctionExceptionAndCrc) {
    struct SCase {
        std::vector<uint8_t> bytes;
        uint8_t nUnit;
        uint8_t nFunction;
        int nException;
        EModbusCrc eCrc;
        uint16_t nExpected;
    } const cases[] = {
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x03, 0x05, 0xCB}, 1, 3, -1, EModbusCrc::Ok, 0xCB05},
        {{0x01, 0x83, 0x02, 0xC0, 0xF1}, 1, 3, 2, EModbusCrc::Ok, 0xF1C0},
        // A corrupted byte: the CRC it should have is the one of the bytes.
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x04, 0x05, 0xCB}, 1, 3, -1, EModbusCrc::Bad, 0x0944},
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x03, 0xCB, 0x05}, 1, 3, -1, EModbusCrc::Bad, 0xCB05},
        // Four bytes: unit, function and CRC, no exception code to read.
        {{0xF7, 0x90, 0x00, 0x00}, 0xF7, 0x10, -1, EModbusCrc::Bad, 0xEC47},
    };
    for (const SCase& c : cases) {
        const ModbusReading reading = ReadModbusBytes(c.bytes);
        // A frame read by itself, with no neighbour to compare, gets no request or answer role.
        EXPECT_EQ(reading.eRole, EModbusRole::Other);
        EXPECT_EQ(reading.nUnit, c.nUnit);
        EXPECT_EQ(reading.nFunction, c.nFunction);
        EXPECT_EQ(reading.bException, (c.bytes[1] & 0x80) != 0);
        EXPECT_EQ(reading.nExceptionCode, c.nException);
        EXPECT_EQ(reading.eCrc, c.eCrc);
        EXPECT_EQ(reading.nCrcExpected, c.nExpected);
        // The last two bytes are the CRC, low byte first: 05 CB gives 0x05 | 0xCB00 = 0xCB05. The
        // case with them swapped gives 0x05CB and so must read as Bad.
        EXPECT_EQ(reading.nCrcFound, c.bytes[c.bytes.size() - 2] | c.bytes.back() << 8);
    }
}

TEST(ModbusRtu, FramesOfFewerThanFourBytesAreTooShort) {
    const std::vector<uint8_t> bytes = {0x01, 0x03, 0x05};
    // The bound is inclusive, so lengths 0 to 3 are tried, the empty span among them.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        const ModbusReading reading = ReadModbusBytes(std::span(bytes).first(n));
        EXPECT_EQ(reading.eRole, EModbusRole::TooShort) << n;
        EXPECT_EQ(reading.eReply, EModbusReply::None) << n;
    }
}

TEST(ModbusRtu, FunctionAndExceptionNames) {
    EXPECT_EQ(ModbusFunctionName(1), "Read Coils");
    EXPECT_EQ(ModbusFunctionName(3), "Read Holding Registers");
    EXPECT_EQ(ModbusFunctionName(0x83), "Read Holding Registers");
    EXPECT_EQ(ModbusFunctionName(4), "Read Input Registers");
    EXPECT_EQ(ModbusFunctionName(16), "Write Multiple Registers");
    EXPECT_EQ(ModbusFunctionName(23), "Read/Write Multiple Registers");
    EXPECT_EQ(ModbusFunctionName(43), "Encapsulated Interface Transport");
    // 0x80 and 0xFF are functions 0 and 0x7F under the exception bit. A number without a name
    // gives an empty text, not an error.
    for (const int nUnnamed : {0, 9, 10, 13, 18, 42, 44, 0x80, 0xFF})
        EXPECT_EQ(ModbusFunctionName(nUnnamed), "") << nUnnamed;

    EXPECT_EQ(ModbusExceptionName(1), "Illegal Function");
    EXPECT_EQ(ModbusExceptionName(2), "Illegal Data Address");
    EXPECT_EQ(ModbusExceptionName(3), "Illegal Data Value");
    EXPECT_EQ(ModbusExceptionName(4), "Server Device Failure");
    EXPECT_EQ(ModbusExceptionName(6), "Server Device Busy");
    EXPECT_EQ(ModbusExceptionName(11), "Gateway Target Device Failed to Respond");
    for (const int nUnnamed : {0, 7, 9, 12, 255})
        EXPECT_EQ(ModbusExceptionName(nUnnamed), "") << nUnnamed;
}

// Request and answer shapes per function, CRC bytes included (their values
// do not matter here).
TEST(ModbusRtu, RequestAndAnswerShapes) {
    using Bytes = std::vector<uint8_t>;
    // Unit, function, start address, register count, then two CRC bytes. A matching answer carries
    // 3 * 2 = 6 data bytes, so it is 3 + 6 + 2 = 11 bytes long.
    const Bytes read3 = {1, 3, 0, 0, 0, 3, 0, 0};    // 3 registers
    const Bytes coils19 = {1, 1, 0, 0, 0, 19, 0, 0}; // 19 coils: 3 bytes
    // The byte count 4 stands for two registers, which makes 7 + 4 + 2 = 13 bytes. The cut case
    // below keeps that count but has only 10 bytes.
    const Bytes write16 = {1, 16, 0, 8, 0, 2, 4, 0, 1, 0, 2, 0, 0};
    const Bytes write6 = {1, 6, 0, 8, 0, 7, 0, 0};
    const struct {
        Bytes frame;
        bool bRequest;
    } requests[] = {
        {read3, true},
        {{1, 3, 6, 0, 1, 0, 2, 0, 3, 0, 0}, false}, // an answer of 3 registers
        {write16, true},
        {{1, 16, 0, 8, 0, 2, 4, 0, 1, 0}, false}, // byte count beyond the frame
        {{1, 23, 0, 0, 0, 1, 0, 9, 0, 1, 2, 0, 5, 0, 0}, true},
        {{1, 17, 0, 0}, true}, // report server id: not checked
        {{1, 3, 0}, false},
    };
    for (const auto& c : requests)
        EXPECT_EQ(IsModbusRequestShape(c.frame), c.bRequest) << c.frame.size() << " bytes";

    // Answers are checked against the request's own numbers: 19 coils need 3 bytes, an exception
    // is exactly 5 bytes, and a multiple write repeats address and count. A single write is echoed
    // whole, so there the same bytes are both request and answer, while a read request is no
    // answer to itself.
    const struct {
        Bytes request;
        Bytes answer;
        bool bAnswer;
    } answers[] = {
        {read3, {1, 3, 6, 0, 1, 0, 2, 0, 3, 0, 0}, true},
        {read3, {1, 3, 4, 0, 1, 0, 2, 0, 0}, false}, // two registers for three
        {read3, read3, false},                       // the request itself
        {read3, {1, 0x83, 2, 0, 0}, true},
        {read3, {1, 0x83, 2, 0, 0, 0}, false},
        {coils19, {1, 1, 3, 0xFF, 0xFF, 0x07, 0, 0}, true},
        {write16, {1, 16, 0, 8, 0, 2, 0, 0}, true},
        {write16, {1, 16, 0, 9, 0, 2, 0, 0}, false},
        {write6, write6, true},
        {write6, {1, 6, 0, 8, 0, 8, 0, 0}, false},
        {{1, 17, 0, 0}, {1, 17, 2, 9, 0xFF, 0, 0}, true},
    };
    for (size_t i = 0; i < std::size(answers); ++i)
        EXPECT_EQ(IsModbusAnswerShape(answers[i].request, answers[i].answer), answers[i].bAnswer)
            << "case " << i;
}
