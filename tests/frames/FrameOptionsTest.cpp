/*
 * Checks how line parameters and setting texts become frame options: the bits per character, the
 * idle gap in nanoseconds and the protocol. A gap setting above zero replaces the automatic gap,
 * which depends on the baud rate.
 */
#include "frames/FrameOptions.h"

#include <gtest/gtest.h>

TEST(FrameOptions, AutomaticGapIsThreeAndAHalfCharactersUpTo19200Baud) {
    // A character is a start bit, the data bits, a parity bit unless parity is N, and the stop
    // bits. For 9600 E 8 1 that is 11 bits; 38.5 bits at 9600 baud take 4010416.7 ns, rounded up
    // to 4010417.
    struct SCase {
        SerialLineParams params;
        int nBits;
        int64_t llGapNs;
    } const cases[] = {
        {{9600, 'N', 8, 1}, 10, 3'645'834}, // 35 bits / 9600 Bd, rounded up
        {{9600, 'E', 8, 1}, 11, 4'010'417},
        {{9600, 'O', 8, 2}, 12, 4'375'000},
        {{1200, 'E', 7, 1}, 10, 29'166'667},
        {{300, 'M', 8, 2}, 12, 140'000'000},
        {{19200, 'N', 8, 1}, 10, 1'822'917},
        {{19200, 'S', 8, 2}, 12, 2'187'500},
        {{19201, 'E', 8, 1}, 11, 1'750'000}, // above 19200: fixed by Modbus RTU
        {{38400, 'N', 8, 1}, 10, 1'750'000},
        {{115200, 'N', 8, 1}, 10, 1'750'000},
        {{0, 'N', 8, 1}, 10, 1'750'000},
        {{9600, '\0', 9, 3}, 10, 3'645'834}, // not a line's setting: 8N1
    };
    for (const SCase& c : cases) {
        const std::string strLine = FormatLineParams(c.params);
        EXPECT_EQ(CharacterBits(c.params), c.nBits) << strLine;
        EXPECT_EQ(AutoFrameGapNs(c.params), c.llGapNs) << strLine;
        EXPECT_EQ(FrameGapNs(c.params, 0), c.llGapNs) << strLine;
    }
}

TEST(FrameOptions, GapSettingInMicrosecondsOverridesAndZeroOrLessIsAutomatic) {
    const SerialLineParams line{9600, 'N', 8, 1};
    EXPECT_EQ(FrameGapNs(line, 1), 1000);
    EXPECT_EQ(FrameGapNs(line, 5000), 5'000'000);
    // The largest int setting: its product with 1000 needs 64 bits.
    EXPECT_EQ(FrameGapNs(line, 2147483647), 2'147'483'647'000);
    EXPECT_EQ(FrameGapNs(line, 0), 3'645'834);
    EXPECT_EQ(FrameGapNs(line, -20), 3'645'834);
}

TEST(FrameOptions, ProtocolSettingNamesModbusRtuAndAnythingElseIsNone) {
    EXPECT_EQ(FrameProtocolSettingText(EFrameProtocol::None), "Keines");
    EXPECT_EQ(FrameProtocolSettingText(EFrameProtocol::ModbusRtu), "Modbus RTU");
    struct SCase {
        const char* pszText;
        EFrameProtocol eProtocol;
    } const cases[] = {
        {"Modbus RTU", EFrameProtocol::ModbusRtu}, {" modbus rtu\t", EFrameProtocol::ModbusRtu},
        {"Keines", EFrameProtocol::None},          {"", EFrameProtocol::None},
        {"Modbus", EFrameProtocol::None},          {"Modbus RTU2", EFrameProtocol::None},
        {"Modbus  RTU", EFrameProtocol::None},
    };
    // Case and outer blanks do not matter, but the inside must match exactly, so two blanks
    // between the words give None.
    for (const SCase& c : cases)
        EXPECT_EQ(FrameProtocolFromSetting(c.pszText), c.eProtocol) << '"' << c.pszText << '"';
}
