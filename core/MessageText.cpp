/*
 * Fills values into message texts and fetches the system's text for an error number. Both fillers
 * walk the format once and copy whatever is no placeholder; inserted text is not scanned again, so
 * a '%' inside a value stays literal.
 */
#include "core/MessageText.h"

#include "platform/Win1252.h"

#include <cstring>
#include <langinfo.h>

std::string FormatMessageText(const std::string& strFormat,
                              const std::vector<std::string>& values) {
    std::string strText;
    size_t nNext = 0;
    for (size_t i = 0; i < strFormat.size(); ++i) {
        if (strFormat[i] == '%' && i + 1 < strFormat.size()) {
            if (strFormat[i + 1] == '%') {
                strText.push_back('%');
                ++i;
                continue;
            }
            size_t j = i + 1;
            if (strFormat[j] == 'l' && j + 1 < strFormat.size())
                ++j;
            const char c = strFormat[j];
            // The l is skipped for d and u only: %ls fails the last test and stays as written, as
            // does a conversion met after the values ran out.
            if (nNext < values.size() && (c == 'd' || c == 'u' || (c == 's' && j == i + 1))) {
                strText += values[nNext++];
                i = j;
                continue;
            }
        }
        strText.push_back(strFormat[i]);
    }
    // "Port %d" with the values 3 and x becomes "Port 3 x".
    for (; nNext < values.size(); ++nNext)
        strText += " " + values[nNext];
    return strText;
}

std::string FillArguments(const std::string& strFormat, const std::vector<std::string>& args) {
    // The text comes from the language module: "%1".."%9" take the
    // arguments, "%%" is one '%', anything else stays as it is.
    std::string strText;
    for (size_t i = 0; i < strFormat.size(); ++i) {
        if (strFormat[i] == '%' && i + 1 < strFormat.size()) {
            const char c = strFormat[i + 1];
            if (c == '%') {
                strText.push_back('%');
                ++i;
                continue;
            }
            // One digit is read, so %12 gives the first argument followed by 2; a digit beyond the
            // arguments stays in the text.
            if (c >= '1' && c <= '9' && static_cast<size_t>(c - '1') < args.size()) {
                strText += args[static_cast<size_t>(c - '1')];
                ++i;
                continue;
            }
        }
        strText.push_back(strFormat[i]);
    }
    return strText;
}

std::string SystemReason(uint32_t nError, bool bForBox) {
    char buffer[256];
    // This strerror_r returns the text's address, which need not be buffer, so the result is read
    // through pszReason.
    const char* pszReason = ::strerror_r(static_cast<int>(nError), buffer, sizeof buffer);
    if (bForBox && std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0)
        return Utf8ToWin1252(pszReason);
    return pszReason;
}
