#include "core/MessageText.h"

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
            if (nNext < values.size() && (c == 'd' || c == 'u' || (c == 's' && j == i + 1))) {
                strText += values[nNext++];
                i = j;
                continue;
            }
        }
        strText.push_back(strFormat[i]);
    }
    for (; nNext < values.size(); ++nNext)
        strText += " " + values[nNext];
    return strText;
}
