#pragma once
#include <map>
#include <string>

// The string table of a language module ("strings.txt"): one line per
// string, its number, one tab, the UTF-8 text, where \n is a line break, \t
// a tab and \\ a backslash; blank lines and lines starting with '#' do not
// count. Fills strings with the texts as Windows-1252 bytes. False, with the
// number of the offending line in nBadLine, for a malformed line or a
// number given twice; strings is then left as it was.
bool ParseStringTable(const std::string& strTable, std::map<int, std::string>& strings,
                      int& nBadLine);
