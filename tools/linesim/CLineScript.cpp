#include "tools/linesim/CLineScript.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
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
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char t = text[i++];
                if (t == '"') {
                    closed = true;
                    break;
                }
                if (t == '\\') {
                    if (i >= text.size()) {
                        break;
                    }
                    const char e = text[i++];
                    switch (e) {
                    case 'r':
                        t = '\r';
                        break;
                    case 'n':
                        t = '\n';
                        break;
                    case 't':
                        t = '\t';
                        break;
                    case '0':
                        t = '\0';
                        break;
                    case 'x': {
                        const int h = i < text.size() ? HexDigit(text[i]) : -1;
                        const int l = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
                        if (h < 0 || l < 0) {
                            strError = "\\x needs two hex digits";
                            return false;
                        }
                        t = static_cast<char>(h * 16 + l);
                        i += 2;
                        break;
                    }
                    default:
                        t = e;
                        break;
                    }
                }
                bytes.push_back(static_cast<uint8_t>(t));
            }
            if (!closed) {
                strError = "text without closing quote";
                return false;
            }
        } else {
            size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '"' &&
                   text[j] != '\r') {
                ++j;
            }
            std::string word = text.substr(i, j - i);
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
        }
    }
    return true;
}

bool CLineScript::Parse(std::istream& in, std::string& strError) {
    m_steps.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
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
        if (end == delay.c_str() || *end != '\0' || !(step.dDelayMs >= 0) ||
            step.dDelayMs > 86400000.0) {
            strError = "line " + std::to_string(number) + ": bad delay " + delay;
            return false;
        }
        std::string rest;
        std::getline(words, rest);
        std::string why;
        if (!ParseData(rest, step.bytes, why)) {
            strError = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        m_steps.push_back(std::move(step));
    }
    return true;
}
