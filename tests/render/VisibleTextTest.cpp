/*
 * Checks the text form in which each byte takes exactly one character, control bytes shown as
 * their Unicode pictures. Unlike escapes this keeps positions equal in both forms, and the way
 * back must restore the bytes.
 */
#include "render/VisibleText.h"

#include <gtest/gtest.h>

#include <string>

TEST(VisibleText, ControlCharactersShowAsTheirPictures) {
    const struct {
        // The picture is U+2400 plus the byte, so 0x0D gives U+240D; 0x7F is the exception with
        // U+2421.
        std::string strBytes;
        std::u32string text;
    } cases[] = {
        {"AB\r", U"AB\u240D"},
        {std::string("\0\x1F\x7F", 3), U"\u2400\u241F\u2421"},
        {"a b\n", U"a b\u240A"},
        {"\xE4\x80\xA0", U"\u00E4\u20AC\u00A0"},
        {"", U""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BytesToVisibleText(c.strBytes), c.text) << c.strBytes;
        EXPECT_EQ(VisibleTextToBytes(c.text), c.strBytes) << c.strBytes;
    }
}

TEST(VisibleText, EveryByteIsSeenAndComesBackTheSame) {
    std::string strAll;
    for (int i = 0; i < 256; ++i)
        strAll.push_back(static_cast<char>(i));
    const std::u32string text = BytesToVisibleText(strAll);
    // One character per byte, even for bytes that Windows-1252 leaves undefined.
    ASSERT_EQ(text.size(), 256u);
    for (const char32_t cp : text)
        EXPECT_FALSE(cp < 0x20 || cp == 0x7F) << std::hex << static_cast<unsigned>(cp);
    EXPECT_EQ(VisibleTextToBytes(text), strAll);
}

TEST(VisibleText, TypedTextBecomesBytes) {
    // A pasted control character stands for itself; a character the code
    // page lacks, or a picture with no byte behind it, becomes '?'.
    EXPECT_EQ(VisibleTextToBytes(U"\tA\u2421"), "\tA\x7F");
    // U+2422 comes right after the last picture used and has no byte. The emoji is one char32_t
    // and so gives one '?'.
    EXPECT_EQ(VisibleTextToBytes(U"\u03A9\u2422x\U0001F600"), "??x?");
}
