/*
 * Checks how the value of a record becomes text in the three display modes. Values from 0 to 255
 * are bytes, and a few larger ones are line events with names of their own. The table covers the
 * borders between these ranges, and a loop covers each byte in each mode. Further tests check the
 * names themselves and the words by which the settings store a mode.
 */
#include "render/ValueFormat.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct ValueCase {
    int mode;
    int value;
    const char* text;
};

// Rows sit on both sides of each border, such as 32 and 33, 255 and 256, or 1000, 1001 and 1002. A
// value that is neither a byte nor an event gives "!?|", but an unknown mode wins over the value
// and gives empty text, even for an event.
const ValueCase kValueCases[] = {
    // Hexadecimal: names up to the blank, hex from 33 to 255.
    {0, 0, "<NUL>"},
    {0, 13, "<CR >"},
    {0, 32, "<SPC>"},
    {0, 33, "21 "},
    {0, 65, "41 "},
    {0, 255, "FF "},
    {0, 256, "!?|"},
    {0, 300, "!?|"},
    {0, 1000, "!?|"},
    {0, 1001, "<BRK>"},
    {0, 1002, "!?|"},
    {0, 9009, "!?|"},
    {0, 9014, "!PEr!"},
    {0, 9016, "!?|"},
    {0, -1, "!?|"},
    {0, INT_MIN, "!?|"},
    {0, INT_MAX, "!?|"},
    // Pure hex: every byte, names only from 256 on.
    {1, 0, "00 "},
    {1, 13, "0D "},
    {1, 32, "20 "},
    {1, 255, "FF "},
    {1, 256, "!?|"},
    {1, 1001, "<BRK>"},
    {1, 9010, "!Frm!"},
    {1, 5000, "!?|"},
    {1, -1, "!?|"},
    {1, -32768, "!?|"},
    // ASCII: the byte itself from 33 on.
    {2, 9, "<HT >"},
    {2, 32, "<SPC>"},
    {2, 33, "!"},
    {2, 65, "A"},
    {2, 127, "\x7F"},
    {2, 228, "\xE4"},
    {2, 255, "\xFF"},
    {2, 256, "!?|"},
    {2, 9015, "!TBF!"},
    {2, -1, "!?|"},
    // Unknown modes render nothing at all.
    {3, 0, ""},
    {3, 65, ""},
    {3, 1001, ""},
    {3, -1, ""},
    {-1, 65, ""},
    {255, 9014, ""},
    {INT_MIN, 13, ""},
};

} // namespace

TEST(FormatValue, TableOfModesAndValues) {
    for (const ValueCase& c : kValueCases) {
        EXPECT_EQ(FormatValue(c.mode, c.value), c.text)
            << "mode " << c.mode << " value " << c.value;
    }
}

TEST(FormatValue, EveryByteHasItsWidthInEachMode) {
    for (int value = 0; value < 256; ++value) {
        // Names are five characters wide, so "<CR >" has a blank inside. Hex takes three with its
        // trailing blank, and a plain ASCII character one.
        const size_t named = value <= 32 ? 5 : 0;
        EXPECT_EQ(FormatValue(0, value).size(), named ? named : 3) << value;
        EXPECT_EQ(FormatValue(1, value).size(), 3u) << value;
        EXPECT_EQ(FormatValue(2, value).size(), named ? named : 1) << value;
        if (value > 32) {
            // Where char is signed, byte 228 would compare as -28 without the cast.
            EXPECT_EQ(static_cast<unsigned char>(FormatValue(2, value)[0]), value);
        }
        // Two digits, the blank and the closing zero byte just fit, as value stays below 256.
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%02X ", value);
        EXPECT_EQ(FormatValue(1, value), hex);
    }
}

TEST(GetValueName, AllFortyNames) {
    const char* const controls[33] = {
        "<NUL>", "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>", "<BS >",
        "<HT >", "<LF >", "<VT >", "<FF >", "<CR >", "<SO >", "<SI >", "<DLE>", "<DC1>",
        "<DC2>", "<DC3>", "<DC4>", "<NAK>", "<SYN>", "<ETB>", "<CAN>", "<EM >", "<SUB>",
        "<ESC>", "<FS >", "<GS >", "<RS >", "<US >", "<SPC>",
    };
    for (int value = 0; value <= 32; ++value) {
        EXPECT_EQ(GetValueName(value), controls[value]) << value;
    }
    EXPECT_EQ(GetValueName(1001), "<BRK>");
    // The order matters: the name at place i belongs to code 9010 + i.
    const char* const errors[6] = {"!Frm!", "!IOE!", "!CBO!", "!IBO!", "!PEr!", "!TBF!"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(GetValueName(9010 + i), errors[i]);
    }
    for (int value : {33, 65, 255, 256, 1000, 1002, 9009, 9016, -1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(GetValueName(value), "!?|") << value;
    }
}

// The settings keep the mode as a word; only the exact word names a mode, and
// the word of each mode reads back as that mode.
TEST(DisplayModeWord, BothWays) {
    const struct {
        const char* word;
        int mode;
    } cases[] = {
        {"Hexadezimal", DISPLAY_HEX},
        {"Reine Hexanzeige", DISPLAY_PURE_HEX},
        {"ASCII-Anzeige", DISPLAY_ASCII},
    };
    // Checking both ways keeps a stored setting stable: a mode written as a word must read back as
    // the same mode.
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayModeFromWord(c.word), c.mode) << c.word;
        EXPECT_STREQ(DisplayModeWord(c.mode), c.word) << c.mode;
    }
    // Case, a trailing blank and a shortened word each make it unknown; -1 is no valid mode, so
    // the caller can tell.
    for (const char* word : {"", "hexadezimal", "ASCII", "Hexadezimal ", "Reine"}) {
        EXPECT_EQ(DisplayModeFromWord(word), -1) << '"' << word << '"';
    }
    // An unknown mode has no word at all: the result is a null pointer, not empty text.
    for (int mode : {-1, 3, 1000}) {
        EXPECT_EQ(DisplayModeWord(mode), nullptr) << mode;
    }
}
