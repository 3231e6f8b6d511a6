/*
 * Pins the 32-byte stored form of a ComRecord and the ranking that turns a word of line error
 * flags into one event code. A record is written, compared byte by byte and read back, so writer
 * and reader are held to the same offsets. The ranking is checked flag by flag, then with several
 * flags set at once.
 */
#include "records/ComRecord.h"
#include "records/ValueCodes.h"

#include <gtest/gtest.h>

#include <array>

TEST(ComRecord, BytesAreLittleEndianAtFixedOffsets) {
    ComRecord r;
    r.value = 9013;
    r.index = 0x01020304;
    r.displayMode = 2;
    r.timeBase = 6;
    r.port = 3;
    r.firstPort = 1;
    r.secondPort = 2;
    r.delta = -2;
    r.sinceStart = 0x1122334455667788;
    std::array<uint8_t, 32> bytes;
    // The fill proves that the writer sets the reserved bytes itself: 2, 3 and 13 to 15 must
    // change from 0xAA to 0.
    bytes.fill(0xAA);
    WriteComRecord(r, bytes);
    // 9013 is 0x2335, so it is stored as 35 23; the 64-bit fields start at 16 and 24.
    const std::array<uint8_t, 32> expected = {0x35, 0x23, 0,    0,    0x04, 0x03, 0x02, 0x01,
                                              2,    6,    3,    1,    2,    0,    0,    0,
                                              0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(bytes, expected);

    const ComRecord back = ReadComRecord(bytes);
    EXPECT_EQ(back.value, 9013);
    EXPECT_EQ(back.index, 0x01020304);
    EXPECT_EQ(back.displayMode, 2);
    EXPECT_EQ(back.timeBase, 6);
    EXPECT_EQ(back.port, 3);
    EXPECT_EQ(back.firstPort, 1);
    EXPECT_EQ(back.secondPort, 2);
    EXPECT_EQ(back.delta, -2);
    EXPECT_EQ(back.sinceStart, 0x1122334455667788);
}

TEST(ComRecord, ReservedBytesAreIgnoredWhenRead) {
    std::array<uint8_t, 32> bytes{};
    bytes[0] = 0xFF; // value -1 (signed 16-bit)
    bytes[1] = 0xFF;
    bytes[2] = bytes[3] = 0x5A;
    bytes[13] = bytes[14] = bytes[15] = 0x77;
    const ComRecord r = ReadComRecord(bytes);
    EXPECT_EQ(r.value, -1);
    std::array<uint8_t, 32> again;
    WriteComRecord(r, again);
    // The reader drops the 0x5A and 0x77 set above, so writing the record again gives zeros.
    EXPECT_EQ(again[2], 0);
    EXPECT_EQ(again[13], 0);
}

TEST(ErrorToCode, RanksConditions) {
    struct Case {
        uint32_t word;
        int code;
    };
    // When flags meet, the lowest code wins: frame with parity gives 9010, not 9014.
    const Case cases[] = {
        {0, 0},
        {0x0200, 0}, // a flag outside the seven gives no event
        {CE_BREAK, 1001},
        {CE_FRAME, 9010},
        {CE_IOE, 9011},
        {CE_OVERRUN, 9012},
        {CE_RXOVER, 9013},
        {CE_RXPARITY, 9014},
        {CE_TXFULL, 9015},
        {CE_FRAME | CE_RXPARITY, 9010},
        {CE_BREAK | CE_FRAME | CE_RXPARITY, 1001},
        {CE_OVERRUN | CE_RXOVER, 9012},
        {CE_RXOVER | CE_RXPARITY | CE_TXFULL, 9013},
        {CE_IOE | CE_OVERRUN, 9011},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorToCode(c.word), c.code) << "word 0x" << std::hex << c.word;
    }
}
