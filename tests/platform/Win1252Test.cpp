#include "platform/Win1252.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Bytes 0x80..0x9F whose code point differs from the byte value.
struct Special {
    uint8_t byte;
    char32_t cp;
};
constexpr Special kSpecials[] = {
    {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020},
    {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152},
    {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
    {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
    {0x9C, 0x0153}, {0x9E, 0x017E}, {0x9F, 0x0178},
};

} // namespace

TEST(Win1252, SpecialBytesMapBothWays) {
    static_assert(std::size(kSpecials) == 27);
    for (const Special& s : kSpecials) {
        EXPECT_EQ(Win1252ToUnicode(s.byte), s.cp) << int(s.byte);
        EXPECT_EQ(UnicodeToWin1252(s.cp), s.byte) << int(s.byte);
    }
}

TEST(Win1252, EveryOtherByteIsItsOwnCodePoint) {
    std::set<int> special;
    for (const Special& s : kSpecials) {
        special.insert(s.byte);
    }
    for (int b = 0; b < 256; ++b) {
        if (!special.count(b)) {
            EXPECT_EQ(Win1252ToUnicode(static_cast<uint8_t>(b)), static_cast<char32_t>(b)) << b;
        }
    }
    // The undefined bytes keep their C1 control code points.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(UnicodeToWin1252(static_cast<char32_t>(b)), b);
    }
}

TEST(Win1252, AllBytesSurviveAUtf8RoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string utf8 = Win1252ToUtf8(all);
    EXPECT_EQ(Utf8ToWin1252(utf8), all);
    // Each byte is a whole UTF-8 sequence of its own: 128 one-byte, the
    // Latin-1 range and the C1 controls two-byte, the typographic marks three.
    size_t threeByte = 0;
    for (const Special& s : kSpecials) {
        threeByte += s.cp >= 0x800 ? 1 : 0;
    }
    EXPECT_EQ(utf8.size(), 128 + 2 * (128 - threeByte) + 3 * threeByte);
}

TEST(Win1252, KnownUtf8Texts) {
    EXPECT_EQ(Win1252ToUtf8("g\xFCltig \x80"), "g\xC3\xBCltig \xE2\x82\xAC");
    EXPECT_EQ(Utf8ToWin1252("\xC2\xB5s \xE2\x80\x9E"), "\xB5s \x84");
    EXPECT_EQ(Win1252ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Win1252, UnmappableCodePoints) {
    for (char32_t cp : {char32_t(0x0100), char32_t(0x20AD), char32_t(0x2122 + 1), char32_t(0xFFFD),
                        char32_t(0x1F600), char32_t(0x110000), char32_t(0xFFFFFFFF)}) {
        EXPECT_EQ(UnicodeToWin1252(cp), -1) << uint32_t(cp);
    }
    // In a string they become '?', one per code point.
    EXPECT_EQ(Utf8ToWin1252("a\xC4\x80"
                            "b\xF0\x9F\x98\x80"
                            "c"),
              "a?b?c");
}

TEST(Win1252, MalformedUtf8BecomesQuestionMarks) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"\x80", "?"},                // stray continuation byte
        {"a\xC3", "a?"},              // truncated at the end
        {"\xE2\x82", "??"},           // truncated three-byte sequence
        {"\xC0\xAF", "??"},           // overlong '/'
        {"\xE0\x80\xAF", "???"},      // overlong, three bytes
        {"\xED\xA0\x80", "???"},      // surrogate
        {"\xF4\x90\x80\x80", "????"}, // beyond U+10FFFF
        {"\xFF\xFEx", "??x"},         // bytes never valid in UTF-8
        {"\xC3"
         "A",
         "?A"}, // lead byte followed by ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToWin1252(c.in), c.out);
    }
}
