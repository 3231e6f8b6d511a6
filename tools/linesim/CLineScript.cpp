/*
 * Reads a script line by line into a list of timed steps. Parse splits port and delay off each
 * line and hands the rest to ParseData, which walks the text with one index and sends each item to
 * ParseQuoted or ParseHexWord. Those helpers append to the caller's bytes and move the index past
 * what they took, which keeps the loop advancing. On failure the reason travels back up, and Parse
 * puts the line number in front of it.
 */
#include "tools/linesim/CLineScript.h"

#include "platform/HexDigit.h"

#include <cstdlib>
#include <sstream>

namespace {

// The character after a backslash in quoted text, at text[i]; i moves past
// the escape. False with the reason when a \x lacks its two digits.
bool ParseEscape(const std::string& text, size_t& i, char& c, std::string& strError) {
    // The caller makes sure that a character follows the backslash.
    const char e = text[i++];
    switch (e) {
    case 'r':
        c = '\r';
        return true;
    case 'n':
        c = '\n';
        return true;
    case 't':
        c = '\t';
        return true;
    case '0':
        c = '\0';
        return true;
    case 'x': {
        // Each position is checked against the end of the text before it is read. For \x1b the
        // result is 1 * 16 + 11 = 27.
        const int h = i < text.size() ? HexDigit(text[i]) : -1;
        const int l = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (h < 0 || l < 0) {
            strError = "\\x needs two hex digits";
            return false;
        }
        c = static_cast<char>(h * 16 + l);
        i += 2;
        return true;
    }
    default:
        c = e;
        return true;
    }
}

// Quoted text whose opening quote is at text[i]; i moves past the closing
// one.
bool ParseQuoted(const std::string& text, size_t& i, std::vector<uint8_t>& bytes,
                 std::string& strError) {
    ++i;
    while (i < text.size()) {
        char c = text[i++];
        if (c == '"') {
            return true;
        }
        if (c == '\\') {
            // A backslash at the very end escapes nothing, so the text counts as unclosed.
            if (i >= text.size()) {
                break;
            }
            if (!ParseEscape(text, i, c, strError)) {
                return false;
            }
        }
        bytes.push_back(static_cast<uint8_t>(c));
    }
    strError = "text without closing quote";
    return false;
}

// A hex byte word at text[i] (one or two digits, 0x allowed); i moves to
// the end of the word.
bool ParseHexWord(const std::string& text, size_t& i, std::vector<uint8_t>& bytes,
                  std::string& strError) {
    size_t j = i;
    // A quote ends the word too, so 0d"AT" needs no space in between.
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '"' &&
           text[j] != '\r') {
        ++j;
    }
    std::string word = text.substr(i, j - i);
    // 0x41 is cut to 41 and gives 65. 123 is refused, as neighbouring bytes need a gap.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word = word.substr(2);
    }
    if (word.empty() || word.size() > 2 || HexDigit(word[0]) < 0 ||
        (word.size() == 2 && HexDigit(word[1]) < 0)) {
        strError = "not a hex byte: " + text.substr(i, j - i);
        return false;
    }
    bytes.push_back(static_cast<uint8_t>(
        word.size() == 2 ? HexDigit(word[0]) * 16 + HexDigit(word[1]) : HexDigit(word[0])));
    i = j;
    return true;
}

} // namespace

bool CLineScript::ParseData(const std::string& text, std::vector<uint8_t>& bytes,
                            std::string& strError) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '"') {
            if (!ParseQuoted(text, i, bytes, strError)) {
                return false;
            }
        } else if (!ParseHexWord(text, i, bytes, strError)) {
            return false;
        }
    }
    return true;
}

bool CLineScript::Parse(std::istream& in, std::string& strError) {
    // Steps read before a failing line stay in the list, so a caller has to look at the result
    // before using them.
    m_steps.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines count too, so the number matches the line in the script.
        ++number;
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        std::istringstream words(line.substr(start));
        SStep step;
        std::string delay;
        if (!(words >> step.nPort) || (step.nPort != 1 && step.nPort != 2)) {
            strError = "line " + std::to_string(number) + ": port must be 1 or 2";
            return false;
        }
        if (!(words >> delay)) {
            strError = "line " + std::to_string(number) + ": delay missing";
            return false;
        }
        char* end = nullptr;
        step.dDelayMs = std::strtod(delay.c_str(), &end);
        // 10ms is refused because strtod stops at the m. The negated comparison also turns away
        // NaN, and the upper limit is 24 hours.
        if (end == delay.c_str() || *end != '\0' || !(step.dDelayMs >= 0) ||
            step.dDelayMs > 86400000.0) {
            strError = "line " + std::to_string(number) + ": bad delay " + delay;
            return false;
        }
        std::string rest;
        std::getline(words, rest);
        std::string why;
        // With nothing after the delay, rest is empty and the step is a pure pause without bytes.
        if (!ParseData(rest, step.bytes, why)) {
            strError = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        m_steps.push_back(std::move(step));
    }
    return true;
}
