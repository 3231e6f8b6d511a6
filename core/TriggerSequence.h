#pragma once
#include <cstdint>
#include <memory>
#include <string>

// Reads a trigger sequence given as hexadecimal text: two digits per byte,
// most significant first, any letter case. Everything that is not a hex
// digit is dropped, and strText is left holding the normalised text, so the
// setting or the dialog field shows what was understood. A trailing odd
// digit stays in the text but gives no byte. nLength receives the number of
// bytes; an empty result is nullptr with nLength 0.
std::unique_ptr<uint8_t[]> ParseSequence(std::string& strText, int& nLength);
