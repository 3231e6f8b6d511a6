/*
 * Checks the conversion between bytes and the text a user can type for them, in both directions.
 * Plain characters go through Windows-1252, and a backslash starts an escape for the rest. Faulty
 * text gives a fault code, a position and the bytes converted so far. The last test joins both
 * directions: whatever the one writes, the other must read back unchanged.
 */
#include "render/EscapedText.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(EscapedText, PlainCharactersAreTheirBytesAndEscapesStandForTheRest) {
    // Strings with a zero byte inside need the s suffix; a plain literal would end at that byte.
    const struct {
        std::u32string text;
        std::string strBytes;
    } cases[] = {
        {U"AB12", "AB12"}, // digits are digits
        {U"\\r\\n", "\r\n"},
        {U"\\t\\\\x", "\t\\x"},
        {U"a\\0b", "a\0b"s},
        {U"\\01", "\0"
                  "1"s}, // \0 is the zero byte alone, not octal
        {U"\\x41\\x7f\\xFF", "A\x7F\xFF"},
        {U"\\x4G", "\x04G"},             // one hex digit
        {U"\\x414", "A4"},               // at most two
        {U"\u20AC\u00E4 ", "\x80\xE4 "}, // Windows-1252 characters
        {U"\t", "\t"},                   // a real tab, pasted, is itself
        {U"", ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that a conversion replaces the old content and does not append
        // to it.
        std::string strBytes = "left over";
        EXPECT_EQ(EscapedTextToBytes(c.text, strBytes), EEscapedTextFault::None);
        EXPECT_EQ(strBytes, c.strBytes);
    }
}

TEST(EscapedText, AFaultSaysWhatAndWhere) {
    const struct {
        std::u32string text;
        EEscapedTextFault eFault;
        // Counts characters of the text and points at the backslash, not at the character that
        // spoils the escape: "AB\q" gives 2, not 3.
        size_t nAt;
        std::string strBefore;
    } cases[] = {
        {U"AB\\q", EEscapedTextFault::BadEscape, 2, "AB"},
        {U"A\\", EEscapedTextFault::BadEscape, 1, "A"},
        {U"\\xG1", EEscapedTextFault::BadEscape, 0, ""},
        {U"\\x", EEscapedTextFault::BadEscape, 0, ""},
        {U"\\101", EEscapedTextFault::BadEscape, 0, ""},   // no octal numbers
        {U"ok\u03A9", EEscapedTextFault::NoByte, 2, "ok"}, // omega: not in the code page
    };
    for (const auto& c : cases) {
        std::string strBytes;
        // A value no case expects, so a position that was not written shows up.
        size_t nAt = 99;
        EXPECT_EQ(EscapedTextToBytes(c.text, strBytes, &nAt), c.eFault);
        EXPECT_EQ(nAt, c.nAt);
        EXPECT_EQ(strBytes, c.strBefore);
    }
}

TEST(EscapedText, BytesShowAsCharactersOrEscapes) {
    // 0x81 has no character in Windows-1252, and 0xA0 and 0xAD are a no-break space and a soft
    // hyphen, hard to see on screen; these three come out as escapes. Hex digits are upper case,
    // two to a byte.
    const struct {
        std::string strBytes;
        std::u32string text;
    } cases[] = {
        {"AB12", U"AB12"},
        {"\r\n\t\\", U"\\r\\n\\t\\\\"},
        {"\0"s, U"\\0"},
        {"\x01\x1B\x7F", U"\\x01\\x1B\\x7F"},
        {"\x80\x81\xA0\xAD\xE4", U"\u20AC\\x81\\xA0\\xAD\u00E4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytesToEscapedText(c.strBytes), c.text);
}

TEST(EscapedText, EveryByteComesBackTheSame) {
    std::string strAll;
    for (int i = 0; i < 256; ++i)
        strAll.push_back(static_cast<char>(i));
    // Each byte alone and all in a row, so no escape swallows its neighbour.
    for (int i = 0; i < 256; ++i) {
        const std::string strByte(1, static_cast<char>(i));
        // "0" and "F" are hex digits and could be taken into the escape before them. Byte 1
        // written as \x1 and followed by F would read back as 0x1F; with \x01 the second digit
        // ends the escape.
        for (const std::string& strBytes : {strByte, strByte + "0", strByte + "F"}) {
            std::string strBack;
            ASSERT_EQ(EscapedTextToBytes(BytesToEscapedText(strBytes), strBack),
                      EEscapedTextFault::None)
                << i;
            EXPECT_EQ(strBack, strBytes) << i;
        }
    }
    std::string strBack;
    ASSERT_EQ(EscapedTextToBytes(BytesToEscapedText(strAll), strBack), EEscapedTextFault::None);
    EXPECT_EQ(strBack, strAll);
}
