#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Windows-1252, the 8-bit text of the whole program: received bytes, settings
// and every file it writes stay in it. Unicode is needed only where the
// toolkit shows or takes text, and that goes through UTF-8.
//
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 control code points of the same number and back, so every
// byte survives a round trip through Unicode.

// The code point of one byte.
char32_t Win1252ToUnicode(uint8_t byte);

// The byte of one code point, or -1 when the code page has none.
int UnicodeToWin1252(char32_t codePoint);

// Whole strings. Utf8ToWin1252 writes '?' for a code point the code page
// lacks and for every byte of malformed UTF-8 (truncated, overlong, surrogate
// or out-of-range sequences), so foreign text never yields stray bytes.
std::string Win1252ToUtf8(std::string_view text);
std::string Utf8ToWin1252(std::string_view utf8);
