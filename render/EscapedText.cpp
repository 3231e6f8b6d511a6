/*
 * Converts between bytes and their typed form, one pass each way, sharing kEscapes so that a
 * letter added there is both read and written. Reading turns each character or escape into one
 * byte and stops at the first fault. Writing tries the table first, then the character itself,
 * then \xHH.
 */
#include "render/EscapedText.h"

#include "platform/Win1252.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

int HexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a' + 10);
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A' + 10);
    return -1;
}

// The one-letter escapes and their bytes.
struct SEscape {
    char32_t letter;
    char byte;
};
constexpr SEscape kEscapes[] = {
    {U'n', '\n'}, {U'r', '\r'}, {U't', '\t'}, {U'0', '\0'}, {U'\\', '\\'}};

bool ShowsAsItself(uint8_t byte) {
    if (byte < 0x20 || byte == 0x7F || byte == 0xA0 || byte == 0xAD)
        return false;
    // The code page's undefined bytes come back as C1 controls.
    const char32_t cp = Win1252ToUnicode(byte);
    // 0x81 comes back as U+0081 and is refused, while 0x80 becomes the euro sign U+20AC and
    // passes.
    return !(cp >= 0x80 && cp < 0xA0);
}

} // namespace

EEscapedTextFault EscapedTextToBytes(std::u32string_view text, std::string& bytes,
                                     size_t* pnFaultAt) {
    bytes.clear();
    auto fail = [&](EEscapedTextFault eFault, size_t nAt) {
        if (pnFaultAt != nullptr)
            *pnFaultAt = nAt;
        return eFault;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c != U'\\') {
            const int nByte = UnicodeToWin1252(c);
            if (nByte < 0)
                return fail(EEscapedTextFault::NoByte, i);
            bytes.push_back(static_cast<char>(nByte));
            continue;
        }
        // Kept because i moves on: a BadEscape is reported at its backslash, not at the character
        // after it.
        const size_t nEscape = i;
        if (++i >= text.size())
            return fail(EEscapedTextFault::BadEscape, nEscape);
        const char32_t letter = text[i];
        const auto* pEscape =
            std::find_if(std::begin(kEscapes), std::end(kEscapes),
                         [letter](const SEscape& e) { return e.letter == letter; });
        if (pEscape != std::end(kEscapes)) {
            bytes.push_back(pEscape->byte);
            continue;
        }
        if (letter != U'x')
            return fail(EEscapedTextFault::BadEscape, nEscape);
        int nValue = 0;
        int nDigits = 0;
        // Stops after two digits, so \x414 gives the byte 41 and then the character 4. i is left
        // on the last digit used, since the for loop steps past it.
        while (nDigits < 2 && i + 1 < text.size() && HexDigit(text[i + 1]) >= 0) {
            nValue = nValue * 16 + HexDigit(text[++i]);
            ++nDigits;
        }
        if (nDigits == 0)
            return fail(EEscapedTextFault::BadEscape, nEscape);
        bytes.push_back(static_cast<char>(nValue));
    }
    return EEscapedTextFault::None;
}

std::u32string BytesToEscapedText(std::string_view bytes) {
    static constexpr char32_t kHex[] = U"0123456789ABCDEF";
    std::u32string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        // Has to come before ShowsAsItself, which accepts a backslash: written singly, it would
        // start an escape when read back.
        const auto* pEscape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                           [c](const SEscape& e) { return e.byte == c; });
        if (pEscape != std::end(kEscapes)) {
            text += U'\\';
            text += pEscape->letter;
        } else if (ShowsAsItself(byte)) {
            text += Win1252ToUnicode(byte);
        } else {
            // Both digits are written even for small values: as \x1, the byte 01 followed by the
            // character 2 would read back as the single byte 12.
            text += U"\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
        }
    }
    return text;
}
