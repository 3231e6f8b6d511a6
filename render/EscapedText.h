#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Byte strings typed as plain characters, with C's escapes for the bytes a
// keyboard does not give: "AB12" is 41 42 31 32, and \n, \r, \t, \0 and a
// doubled backslash stand for 0A, 0D, 09, 00 and 5C, \xHH (one or two hex
// digits, either case) for the byte HH. Every other character is its
// Windows-1252 byte.
// \0 is the zero byte alone, never the start of an octal number.

enum class EEscapedTextFault {
    None,
    BadEscape, // a backslash that starts none of the escapes
    NoByte,    // a character Windows-1252 has no byte for
};

// The bytes of the text. On a fault, bytes holds what came before it and
// pnFaultAt (if given) the fault's position in the text.
EEscapedTextFault EscapedTextToBytes(std::u32string_view text, std::string& bytes,
                                     size_t* pnFaultAt = nullptr);

// The text that stands for the bytes: printable characters as themselves,
// a backslash doubled, the bytes with a letter by their escape and every
// other byte that shows no glyph (controls, DEL, the five bytes the code
// page leaves undefined, no-break space, soft hyphen) as \xHH. It converts
// back to exactly the bytes it was made from.
std::u32string BytesToEscapedText(std::string_view bytes);
