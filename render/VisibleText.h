#pragma once
#include <string>
#include <string_view>

// Byte strings in an editable text field where every byte must be seen and
// any byte can be typed, such as the character form of a trigger sequence.
// A control character would show as nothing, so the C0 controls 00 to 1F
// show as Unicode's control pictures U+2400 to U+241F and DEL (7F) as
// U+2421; every other byte shows as its Windows-1252 character. No byte
// shows as a picture's code point otherwise, so the text a field shows
// converts back to exactly the bytes it was made from.

std::u32string BytesToVisibleText(std::string_view bytes);

// The inverse: pictures become their control characters, every other
// character its Windows-1252 byte; a character the code page lacks becomes
// '?'. A real control character (a pasted tab) is taken as itself.
std::string VisibleTextToBytes(std::u32string_view text);
