/*
 * Converts text between Windows-1252 and UTF-8, one character at a time by way of its code point.
 * Win1252ToUtf8 joins Win1252ToUnicode with AppendUtf8; Utf8ToWin1252 joins DecodeUtf8 with
 * UnicodeToWin1252. Both directions share the table kHighControls, so they stay in step. Neither
 * conversion fails as a whole: malformed or unmappable input becomes a question mark.
 */
#include "platform/Win1252.h"

namespace {

// Code points of 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Expects cp of at most 0xFFFF. For example 0x20AC is written as E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // Everything this code page holds lies in the basic plane.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at utf8[pos]. Returns the code point and sets
// length; a malformed sequence gives -1 with length 1, so the caller resumes
// at the next byte.
int32_t DecodeUtf8(std::string_view utf8, size_t pos, size_t& length) {
    length = 1;
    const auto lead = static_cast<uint8_t>(utf8[pos]);
    if (lead < 0x80) {
        return lead;
    }
    size_t need;
    int32_t cp;
    int32_t minimum;
    // C0 and C1 could only begin overlong forms, and F5 upwards would pass 0x10FFFF, so neither is
    // accepted as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return -1;
    }
    // The caller keeps pos below the size, so the subtraction cannot wrap.
    if (utf8.size() - pos - 1 < need) {
        return -1;
    }
    for (size_t i = 1; i <= need; ++i) {
        const auto next = static_cast<uint8_t>(utf8[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return -1;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms the lead byte lets through: E0 80 80 decodes to 0, below
    // 0x800. Surrogates are not characters and are refused too.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return -1;
    }
    // Set only on success. A text cut off after E2 82 therefore gives two question marks, one for
    // each byte.
    length = need + 1;
    return cp;
}

} // namespace

char32_t Win1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

int UnicodeToWin1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<int>(codePoint);
    }
    // Code points 0x80 to 0x9F go through the table as well: 0x81 is listed and maps to itself,
    // while 0x80 is not and gives -1.
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == codePoint) {
            return 0x80 + i;
        }
    }
    return -1;
}

std::string Win1252ToUtf8(std::string_view text) {
    std::string out;
    // A lower bound only, since one byte can become up to three.
    out.reserve(text.size());
    for (char c : text) {
        AppendUtf8(out, Win1252ToUnicode(static_cast<uint8_t>(c)));
    }
    return out;
}

std::string Utf8ToWin1252(std::string_view utf8) {
    std::string out;
    // Enough for the whole result: each step takes at least one byte and writes exactly one.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t length;
        const int32_t cp = DecodeUtf8(utf8, pos, length);
        const int byte = cp < 0 ? -1 : UnicodeToWin1252(static_cast<char32_t>(cp));
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
        pos += length;
    }
    return out;
}
