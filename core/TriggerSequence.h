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

// The hexadecimal text of a sequence typed as characters: each byte's low
// seven bits as two upper-case hex digits, where a digit character 0 to 9
// stands for the byte value 00 to 09, so the characters A and 1 give 4101.
// Appended to strOut.
void BytesToHexText(const char* pChars, int nLength, std::string& strOut);

// The character form of decoded sequence bytes: the bytes in order, ending
// before the first zero byte.
std::string SequenceCharacters(const uint8_t* pBytes, int nLength);

// ParseSequence and SequenceCharacters in one: normalises strHex in place
// and gives the character form of what it decodes to.
std::string HexTextToCharacters(std::string& strHex);
