/*
 * Formats a double with a given format string only after checking that it holds exactly one
 * conversion for a double; any other string is put as plain text before the value.
 * IsSafeDoubleFormat walks the string and hands each conversion to ScanDoubleConversion, which
 * moves the shared index to the conversion letter, so the walk resumes behind it.
 */
#include "ui/shell/PrintfDouble.h"

#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// Scans a conversion that starts after '%' at i; on success i is left on its
// conversion letter.
bool ScanDoubleConversion(const std::string& str, size_t& i) {
    while (i < str.size() && std::string_view("-+ #0").find(str[i]) != std::string_view::npos)
        ++i;
    size_t nDigits = 0;
    // A fourth width digit is left for the letter test to refuse, so widths stay below 1000.
    while (i < str.size() && std::isdigit(static_cast<unsigned char>(str[i])) && nDigits < 3) {
        ++i;
        ++nDigits;
    }
    if (i < str.size() && str[i] == '.') {
        ++i;
        nDigits = 0;
        while (i < str.size() && std::isdigit(static_cast<unsigned char>(str[i])) && nDigits < 2) {
            ++i;
            ++nDigits;
        }
    }
    if (i < str.size() && str[i] == 'l') // "%lf" means the same as "%f"
        ++i;
    return i < str.size() && std::string_view("fFeEgG").find(str[i]) != std::string_view::npos;
}

bool IsSafeDoubleFormat(const std::string& str) {
    int nConversions = 0;
    for (size_t i = 0; i < str.size(); ++i) {
        if (str[i] != '%')
            continue;
        ++i;
        if (i < str.size() && str[i] == '%')
            continue;
        if (!ScanDoubleConversion(str, i))
            return false;
        ++nConversions;
    }
    // Just one argument is passed, so "%f %f" and "100%%" both fail.
    return nConversions == 1;
}

} // namespace

std::string PrintfDouble(const std::string& strFormat, double dValue) {
    // "abc" with 1.5 gives "abc 1.50".
    if (!IsSafeDoubleFormat(strFormat)) {
        char value[64];
        std::snprintf(value, sizeof value, "%.2f", dValue);
        return strFormat.empty() ? std::string(value) : strFormat + " " + value;
    }
    // This call only measures; its count leaves out the terminating null, hence the extra byte
    // below.
    const int nLength = std::snprintf(nullptr, 0, strFormat.c_str(), dValue);
    if (nLength < 0)
        return strFormat;
    std::vector<char> text(static_cast<size_t>(nLength) + 1);
    std::snprintf(text.data(), text.size(), strFormat.c_str(), dValue);
    return std::string(text.data(), static_cast<size_t>(nLength));
}
