/*
 * Checks the path of a serial line setting: a text is parsed into SerialLineParams, the parameters
 * are put into a Linux termios2 and read out again, and what was read back is compared with what
 * was asked. The tests call free functions on local values, so no device is opened and no state is
 * shared.
 */
#include "platform/SerialLineParams.h"

#include <asm/termbits.h>
#include <gtest/gtest.h>

TEST(SerialLineParams, ReadsDefinitionTexts) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t baud = 0;
        char parity = 0;
        int data = 0;
        int stop = 0;
    } cases[] = {
        {"baud=9600 parity=E data=7 stop=2", true, 9600, 'E', 7, 2},
        {"baud=1200 parity=N data=8 stop=1", true, 1200, 'N', 8, 1},
        {"baud=14400 parity=o data=5 stop=1", true, 14400, 'O', 5, 1},
        {"BAUD=12000000 PARITY=M DATA=6 STOP=1", true, 12000000, 'M', 6, 1},
        {"baud=300 parity=S data=8 stop=2", true, 300, 'S', 8, 2},
        {"data=7", true, 4800, 'N', 7, 1}, // the rest stays
        {"baud= parity=N data=8 stop=1", false},
        {"baud=0 parity=N data=8 stop=1", false},
        {"baud=96x0 parity=N data=8 stop=1", false},
        {"baud=9600 parity=X data=8 stop=1", false},
        {"baud=9600 parity=N data=9 stop=1", false},
        {"baud=9600 parity=N data=4 stop=1", false},
        {"baud=9600 parity=N data=8 stop=1.5", false},
        {"baud=9600 parity=N data=8 stop=3", false},
        {"speed=9600", false},
        {"9600,N,8,1", false},
    };
    for (const auto& c : cases) {
        // A key missing from the text keeps the caller's value. That is why "data=7" expects 4800
        // from this preset, while N and 1 are what a fresh SerialLineParams holds.
        SerialLineParams p;
        p.nBaud = 4800;
        const SerialLineParams before = p;
        ASSERT_EQ(ParseSerialDefinition(c.text, p), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(p.nBaud, c.baud) << c.text;
            EXPECT_EQ(p.cParity, c.parity) << c.text;
            EXPECT_EQ(p.nDataBits, c.data) << c.text;
            EXPECT_EQ(p.nStopBits, c.stop) << c.text;
        } else {
            // A refused text must not leave half of its values behind. "baud=9600 parity=N data=9
            // stop=1" fails only at its third key, yet the rate must still be 4800 and not 9600.
            EXPECT_EQ(p.nBaud, before.nBaud) << c.text;
            EXPECT_EQ(p.cParity, before.cParity) << c.text;
        }
    }
}

TEST(SerialLineParams, MakesRawMarkedLineAndReadsItBack) {
    for (char parity : {'N', 'E', 'O', 'M', 'S'}) {
        for (int data = 5; data <= 8; ++data) {
            termios2 tio{};
            // The flags set here and below must be cleared or replaced by ApplyLineParams.
            // Starting from an all-zero termios2 would not show whether it clears anything.
            tio.c_iflag = IXON | ICRNL | IGNBRK | IGNPAR | ISTRIP;
            tio.c_lflag = ECHO | ICANON | ISIG;
            tio.c_cflag = CRTSCTS | B9600;
            tio.c_oflag = OPOST;
            // Linux has no B constant for 14400, so the rate has to go through BOTHER and the
            // numeric speed fields. Five data bits are paired with one stop bit, because
            // 16550-type chips send 1.5 when two are asked.
            const SerialLineParams in{14400, parity, data, data == 5 ? 1 : 2};
            ApplyLineParams(tio, in);
            const SerialLineParams out = LineParamsFromTermios(tio);
            EXPECT_EQ(out.nBaud, 14400u);
            EXPECT_EQ(out.cParity, parity);
            EXPECT_EQ(out.nDataBits, data);
            EXPECT_EQ(out.nStopBits, in.nStopBits);
            EXPECT_EQ(tio.c_cflag & CBAUD, static_cast<tcflag_t>(BOTHER));
            // With PARMRK and INPCK set and IGNPAR clear, the tty layer marks a byte with a parity
            // error instead of dropping it. ISTRIP has to be off as well, or the eighth data bit
            // would be lost.
            EXPECT_EQ(tio.c_iflag & (PARMRK | INPCK), static_cast<tcflag_t>(PARMRK | INPCK));
            EXPECT_EQ(tio.c_iflag & (IXON | ICRNL | IGNBRK | IGNPAR | ISTRIP), 0u);
            EXPECT_EQ(tio.c_lflag & (ECHO | ICANON | ISIG), 0u);
            EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
            EXPECT_EQ(tio.c_oflag & OPOST, 0u);
            EXPECT_TRUE(tio.c_cflag & CREAD);
            EXPECT_EQ(tio.c_cc[VMIN], 1) << "prompt poll wake-ups";
        }
    }
}

TEST(SerialLineParams, ReadBackFindsWhatTheDriverDidNotTake) {
    // Two percent of 250000 is 5000, so 245000 and 255000 still match, while one baud further out
    // on either side does not.
    const SerialLineParams asked{250000, 'E', 7, 2};
    struct Case {
        const char* what;
        SerialLineParams held;
        // The Linux pseudo-terminal driver forces eight data bits and no parity, so 7E reads back
        // as 8N. The flag excuses just these two fields; rate and stop bits are still compared.
        bool bPseudoTerminal;
        // A mask of LineMismatch bits: several differences are reported together, not just the
        // first.
        unsigned mismatch;
    } cases[] = {
        {"all taken", {250000, 'E', 7, 2}, false, LineMismatchNone},
        {"rate 2 % low", {245000, 'E', 7, 2}, false, LineMismatchNone},
        {"rate 2 % high", {255000, 'E', 7, 2}, false, LineMismatchNone},
        {"rate beyond 2 % low", {244999, 'E', 7, 2}, false, LineMismatchBaud},
        {"rate beyond 2 % high", {255001, 'E', 7, 2}, false, LineMismatchBaud},
        {"16550 keeps its old rate", {115200, 'E', 7, 2}, false, LineMismatchBaud},
        {"data bits", {250000, 'E', 8, 2}, false, LineMismatchDataBits},
        {"parity", {250000, 'N', 7, 2}, false, LineMismatchParity},
        {"mark for even", {250000, 'M', 7, 2}, false, LineMismatchParity},
        {"stop bits", {250000, 'E', 7, 1}, false, LineMismatchStopBits},
        {"nothing taken",
         {9600, 'N', 8, 1},
         false,
         LineMismatchBaud | LineMismatchDataBits | LineMismatchParity | LineMismatchStopBits},
        {"pseudo-terminal holds 8N", {250000, 'N', 8, 2}, true, LineMismatchNone},
        {"pseudo-terminal rate", {9600, 'N', 8, 2}, true, LineMismatchBaud},
        {"pseudo-terminal stop bits", {250000, 'N', 8, 1}, true, LineMismatchStopBits},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareLineParams(asked, c.held, c.bPseudoTerminal), c.mismatch) << c.what;
    }
    // A rate at the top of the range does not overflow the comparison.
    const SerialLineParams fast{4000000000u, 'N', 8, 1};
    // Scaling 4000000000 by 100 for a percentage would wrap in 32 bits, and a wrapped product
    // could make 9600 look close enough.
    EXPECT_EQ(CompareLineParams(fast, fast, false), LineMismatchNone);
    EXPECT_EQ(CompareLineParams(fast, {9600, 'N', 8, 1}, false), LineMismatchBaud);
    EXPECT_EQ(FormatLineParams(asked), "250000,E,7,2");
}
