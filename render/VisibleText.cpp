/*
 * Converts one byte to one code point and back, by a fixed offset for control characters and the
 * Windows-1252 functions for the rest, keeping no state between calls.
 */
#include "render/VisibleText.h"

#include "platform/Win1252.h"

#include <cstdint>

namespace {

constexpr char32_t kFirstPicture = 0x2400; // SYMBOL FOR NULL, then one per C0 control
constexpr char32_t kDeletePicture = 0x2421;
constexpr uint8_t kDelete = 0x7F;

} // namespace

std::u32string BytesToVisibleText(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // The cast must come before the comparison: where char is signed, byte E4 is negative and
        // would pass as a control character.
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x20)
            text.push_back(kFirstPicture + byte);
        else if (byte == kDelete)
            text.push_back(kDeletePicture);
        else
            text.push_back(Win1252ToUnicode(byte));
    }
    return text;
}

std::string VisibleTextToBytes(std::u32string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const char32_t cp : text) {
        int nByte;
        // A tab, byte 09, shows as U+2409; subtracting U+2400 here gives 9 again.
        if (cp >= kFirstPicture && cp < kFirstPicture + 0x20)
            nByte = static_cast<int>(cp - kFirstPicture);
        else if (cp == kDeletePicture)
            nByte = kDelete;
        else
            nByte = UnicodeToWin1252(cp);
        bytes.push_back(static_cast<char>(nByte >= 0 ? nByte : '?'));
    }
    return bytes;
}
