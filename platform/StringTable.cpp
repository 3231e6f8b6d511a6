/*
 * Reads the table line by line into a local map, which replaces out only when the last line has
 * passed. Each text is unescaped first and then converted to Windows-1252, where characters
 * without a counterpart become question marks. nBadLine counts blank and comment lines too, and
 * after success holds the number of lines read.
 */
#include "platform/StringTable.h"

#include "platform/Win1252.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace {

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the end of the text has nothing to escape and fails.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

bool ParseStringTable(const std::string& strTable, std::map<int, std::string>& out, int& nBadLine) {
    std::map<int, std::string> strings;
    size_t nPos = 0;
    nBadLine = 0;
    while (nPos < strTable.size()) {
        ++nBadLine;
        size_t nEnd = strTable.find('\n', nPos);
        if (nEnd == std::string::npos)
            nEnd = strTable.size();
        std::string_view line(strTable.data() + nPos, nEnd - nPos);
        // For a last line without a line break this goes one past the size, which ends the loop.
        nPos = nEnd + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // Only the first tab separates; later ones stay in the text.
        const size_t nTab = line.find('\t');
        if (nTab == std::string_view::npos || nTab == 0)
            return false;
        int nId = 0;
        const auto result = std::from_chars(line.data(), line.data() + nTab, nId);
        // The number must fill everything before the tab, so "12x" and "12 " fail.
        if (result.ec != std::errc() || result.ptr != line.data() + nTab || nId < 0 || nId > 65535)
            return false;
        std::string strText;
        if (!Unescape(line.substr(nTab + 1), strText))
            return false;
        // emplace does not overwrite, so a number already present is reported here.
        if (!strings.emplace(nId, Utf8ToWin1252(strText)).second)
            return false;
    }
    out = std::move(strings);
    return true;
}
