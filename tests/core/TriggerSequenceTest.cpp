#include "core/TriggerSequence.h"
#include "core/TriggerWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ParseCase {
    std::string strIn;
    std::string strNormalised;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Bytes(const std::unique_ptr<uint8_t[]>& p, int n) {
    return p ? std::vector<uint8_t>(p.get(), p.get() + n) : std::vector<uint8_t>{};
}

} // namespace

TEST(ParseSequence, NormalisesTextAndReadsPairsOfDigits) {
    const std::vector<ParseCase> cases = {
        {"  0d 0A x41  ", "0D0A41", {0x0D, 0x0A, 0x41}},
        {"0x1F", "01F", {0x01}},
        {"", "", {}},
        {"   \t ", "", {}},
        {"zz-yy", "", {}},
        {"F", "F", {}},
        {"ff:00:7e", "FF007E", {0xFF, 0x00, 0x7E}},
        {"4142", "4142", {0x41, 0x42}},
        {"g1h2", "12", {0x12}},
        // Windows-1252 letters above 127 are not digits.
        {"\xE4"
         "41\xB5",
         "41",
         {0x41}},
    };
    for (const ParseCase& c : cases) {
        std::string strText = c.strIn;
        int nLength = -1;
        const std::unique_ptr<uint8_t[]> p = ParseSequence(strText, nLength);
        EXPECT_EQ(strText, c.strNormalised) << '"' << c.strIn << '"';
        EXPECT_EQ(nLength, static_cast<int>(c.bytes.size())) << '"' << c.strIn << '"';
        EXPECT_EQ(p == nullptr, c.bytes.empty()) << '"' << c.strIn << '"';
        EXPECT_EQ(Bytes(p, nLength), c.bytes) << '"' << c.strIn << '"';
    }
}

TEST(ParseSequence, SixtyThreeBytesFromTheLongestSettingsText) {
    std::string strText(127, 'a');
    int nLength = 0;
    const auto p = ParseSequence(strText, nLength);
    ASSERT_EQ(nLength, 63);
    EXPECT_EQ(strText.size(), 127u);
    for (int i = 0; i < nLength; ++i)
        EXPECT_EQ(p[i], 0xAA);
}

namespace {

// Feeds values through a window of the sequence's length and gives the
// positions (0-based) at which it matched.
std::vector<int> Matches(const std::vector<uint8_t>& sequence, const std::vector<int>& values,
                         int nFillAfter = -1) {
    const int n = static_cast<int>(sequence.size());
    STriggerWindow window;
    window.m_nLen = n;
    window.m_pBytes = std::make_unique<uint8_t[]>(sequence.size());
    std::copy(sequence.begin(), sequence.end(), window.m_pBytes.get());
    window.m_pWindow = std::make_unique<ComRecord[]>(sequence.size());
    std::vector<int> hits;
    for (size_t i = 0; i < values.size(); ++i) {
        if (static_cast<int>(i) == nFillAfter)
            window.m_nFill = 0;
        ComRecord r;
        r.value = static_cast<int16_t>(values[i]);
        if (TriggerWindowStep(window, r))
            hits.push_back(static_cast<int>(i));
    }
    return hits;
}

} // namespace

TEST(TriggerWindow, ComparesAsSoonAsFull) {
    // The very first N characters already match.
    EXPECT_EQ(Matches({'A', 'B'}, {'A', 'B'}), (std::vector<int>{1}));
    EXPECT_EQ(Matches({'A', 'B'}, {'x', 'A', 'B'}), (std::vector<int>{2}));
    EXPECT_EQ(Matches({'A', 'B'}, {'A', 'B', 'A', 'B'}), (std::vector<int>{1, 3}));
    EXPECT_EQ(Matches({'A'}, {'x', 'A', 'A'}), (std::vector<int>{1, 2}));
    // Overlapping occurrences, the ring wrapping many times.
    EXPECT_EQ(Matches({'A', 'A', 'B'}, {'A', 'A', 'A', 'B', 'A', 'A', 'B', 'B'}),
              (std::vector<int>{3, 6}));
    // Order matters: the oldest record is compared with the first byte.
    EXPECT_TRUE(Matches({'A', 'B'}, {'B', 'A'}).empty());
    // A value that is no byte never matches.
    EXPECT_TRUE(Matches({0x29, 0x32}, {9010, 0x32}).empty());
}

TEST(TriggerWindow, EmptiedWindowStartsAfresh) {
    // Emptied after "A": the next two records must form the sequence on
    // their own, and the A before does not count.
    EXPECT_EQ(Matches({'A', 'B'}, {'A', 'B', 'A', 'B'}, 1), (std::vector<int>{3}));
    EXPECT_EQ(Matches({'A', 'B', 'C'}, {'A', 'B', 'C', 'A', 'B', 'C'}, 4), (std::vector<int>{2}));
}

TEST(BytesToHexText, LowSevenBitsWithDigitsAsValues) {
    const struct {
        std::string strChars;
        std::string strHex;
    } cases[] = {
        {"A1", "4101"},
        {"0123456789", "00010203040506070809"},
        {"\r\n", "0D0A"},
        {"az:", "617A3A"},
        // The eighth bit is dropped: E4 is read as 64, B0 as the digit 0.
        {"\xE4", "64"},
        {"\xB0\xB9\xFF", "00097F"},
        // Every byte counts, a zero byte too.
        {std::string("A\0B", 3), "410042"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string strHex;
        BytesToHexText(c.strChars.data(), static_cast<int>(c.strChars.size()), strHex);
        EXPECT_EQ(strHex, c.strHex) << '"' << c.strChars << '"';
    }
    // The text is appended, and only the given length is read.
    std::string strHex = "7E";
    BytesToHexText("AB", 1, strHex);
    EXPECT_EQ(strHex, "7E41");
}

TEST(HexTextToCharacters, NormalisesAndEndsAtTheFirstZeroByte) {
    const struct {
        std::string strIn;
        std::string strHex;
        std::string strChars;
    } cases[] = {
        {"41 42 0d", "41420D", "AB\r"},
        {"414", "414", "A"},
        {"410042", "410042", "A"},
        {"0041", "0041", ""},
        {"4 1x", "41", "A"},
        {"e4ff", "E4FF", "\xE4\xFF"},
        {"", "", ""},
        {"4", "4", ""},
    };
    for (const auto& c : cases) {
        std::string strHex = c.strIn;
        EXPECT_EQ(HexTextToCharacters(strHex), c.strChars) << '"' << c.strIn << '"';
        EXPECT_EQ(strHex, c.strHex) << '"' << c.strIn << '"';
    }
    const uint8_t bytes[] = {0x41, 0x42, 0x00};
    EXPECT_EQ(SequenceCharacters(bytes, 2), "AB");
    EXPECT_EQ(SequenceCharacters(nullptr, 0), "");
}
