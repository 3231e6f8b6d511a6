/*
 * Converts trigger sequences between hexadecimal text, bytes and characters. Parsing first reduces
 * the text to upper-case digits, writes that back to the caller and then decodes it in pairs; the
 * character form is built from the decoded bytes.
 */
#include "core/TriggerSequence.h"

#include "platform/HexDigit.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::unique_ptr<uint8_t[]> ParseSequence(std::string& strText, int& nLength) {
    nLength = 0;
    size_t nBegin = 0;
    size_t nEnd = strText.size();
    while (nBegin < nEnd && IsBlank(strText[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && IsBlank(strText[nEnd - 1]))
        --nEnd;

    // Upper-case in the C locale only: the text is Windows-1252 and bytes
    // above 127 are never digits, so they are simply dropped below.
    std::string strDigits;
    strDigits.reserve(nEnd - nBegin);
    for (size_t i = nBegin; i < nEnd; ++i) {
        char c = strText[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (HexDigit(c) >= 0)
            strDigits.push_back(c);
    }
    // Written back before the early return, so a text without a hex digit becomes empty and a
    // single digit is kept although it gives no byte.
    strText = strDigits;

    const size_t nBytes = strDigits.size() / 2;
    if (nBytes == 0)
        return nullptr;
    auto pBytes = std::make_unique<uint8_t[]>(nBytes);
    // "4a 01 f" was reduced to "4A01F": two pairs give the bytes 0x4A and 0x01, and the last F is
    // left over.
    for (size_t i = 0; i < nBytes; ++i)
        pBytes[i] =
            static_cast<uint8_t>(HexDigit(strDigits[2 * i]) * 16 + HexDigit(strDigits[2 * i + 1]));
    nLength = static_cast<int>(nBytes);
    return pBytes;
}

void BytesToHexText(const char* pChars, int nLength, std::string& strOut) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    strOut.reserve(strOut.size() + 2 * static_cast<size_t>(nLength > 0 ? nLength : 0));
    for (int i = 0; i < nLength; ++i) {
        // The cast avoids a negative code and the mask keeps it at 0x7F or below, so both halves
        // index kDigits within its sixteen digits. Byte 0xE9 gives 69, and the character 7 (0x37)
        // gives 07.
        int nCode = static_cast<uint8_t>(pChars[i]) & 0x7F;
        if (nCode >= '0' && nCode <= '9')
            nCode -= '0';
        strOut.push_back(kDigits[nCode >> 4]);
        strOut.push_back(kDigits[nCode & 0x0F]);
    }
}

std::string SequenceCharacters(const uint8_t* pBytes, int nLength) {
    std::string strChars;
    // The length is tested first, so the null pointer of an empty sequence is not read.
    for (int i = 0; i < nLength && pBytes[i] != 0; ++i)
        strChars.push_back(static_cast<char>(pBytes[i]));
    return strChars;
}

// "41 00 42" leaves 410042 in strHex and returns "A", as the zero byte ends the characters.
std::string HexTextToCharacters(std::string& strHex) {
    int nLength = 0;
    const std::unique_ptr<uint8_t[]> pBytes = ParseSequence(strHex, nLength);
    return SequenceCharacters(pBytes.get(), nLength);
}
