/*
 * Converts line parameters between definition text, the kernel's termios2 and a short display
 * text, and compares two sets of them. ApplyLineParams and LineParamsFromTermios use the same flag
 * mapping in opposite directions, so settings read back from a driver can go straight to
 * CompareLineParams. The functions keep no state and make no device calls. termios2 and BOTHER
 * come from asm/termbits.h, whose definitions clash with those of termios.h, so the two headers
 * must not meet here.
 */
#include "platform/SerialLineParams.h"

#include <asm/termbits.h>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // toupper is undefined for negative values other than EOF, hence the casts for bytes above
        // 0x7F.
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A decimal number without sign or trailing characters, at most 9 digits.
bool ReadNumber(std::string_view text, uint32_t& value) {
    // Nine digits reach at most 999999999, which fits uint32_t, so the loop below needs no
    // overflow check.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    uint32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    value = n;
    return true;
}

} // namespace

bool ParseSerialDefinition(const std::string& text, SerialLineParams& params) {
    // Work goes into a copy so that a failure at a later word leaves params untouched. A key given
    // twice takes its last value.
    SerialLineParams result = params;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // Words are split at white space, so "baud = 9600" fails: its first word has no equals
        // sign.
        const size_t eq = word.find('=');
        if (eq == std::string::npos) {
            return false;
        }
        // Both views point into word and hold only until the next word is read.
        const std::string_view key(word.data(), eq);
        const std::string_view value(word.data() + eq + 1, word.size() - eq - 1);
        uint32_t n = 0;
        if (EqualsNoCase(key, "baud")) {
            if (!ReadNumber(value, n) || n == 0) {
                return false;
            }
            result.nBaud = n;
        } else if (EqualsNoCase(key, "parity")) {
            if (value.size() != 1) {
                return false;
            }
            const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
            if (p != 'N' && p != 'E' && p != 'O' && p != 'M' && p != 'S') {
                return false;
            }
            result.cParity = p;
        } else if (EqualsNoCase(key, "data")) {
            if (!ReadNumber(value, n) || n < 5 || n > 8) {
                return false;
            }
            result.nDataBits = static_cast<int>(n);
        } else if (EqualsNoCase(key, "stop")) {
            if (!ReadNumber(value, n) || (n != 1 && n != 2)) {
                return false;
            }
            result.nStopBits = static_cast<int>(n);
        } else {
            return false;
        }
    }
    params = result;
    return true;
}

SerialLineParams LineParamsFromTermios(const termios2& tio) {
    SerialLineParams params;
    // Only the input speed is read; ApplyLineParams sets both speeds alike.
    params.nBaud = tio.c_ispeed;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        params.nDataBits = 5;
        break;
    case CS6:
        params.nDataBits = 6;
        break;
    case CS7:
        params.nDataBits = 7;
        break;
    default:
        params.nDataBits = 8;
        break;
    }
    params.nStopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    if (!(tio.c_cflag & PARENB)) {
        // CMSPAR fixes the parity bit instead of computing it; PARODD then chooses mark over space
        // rather than odd over even.
        params.cParity = 'N';
    } else if (tio.c_cflag & CMSPAR) {
        params.cParity = (tio.c_cflag & PARODD) ? 'M' : 'S';
    } else {
        params.cParity = (tio.c_cflag & PARODD) ? 'O' : 'E';
    }
    return params;
}

void ApplyLineParams(termios2& tio, const SerialLineParams& params) {
    tio.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                     IXANY | IMAXBEL | IUCLC);
    tio.c_iflag |= PARMRK | INPCK;
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN | NOFLSH | TOSTOP);
    // Each field is cleared before its new bits are ORed in, or old ones would mix with them: CS5
    // over a leftover CS8 would still read as 8 bits. The speed code sits twice in c_cflag, the
    // input one shifted by IBSHIFT.
    tio.c_cflag &=
        ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    // BOTHER in both places makes the kernel take the rates from c_ispeed and c_ospeed. CLOCAL
    // ignores the modem control lines, so a missing carrier does not matter, and CREAD turns the
    // receiver on.
    tio.c_cflag |= CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    switch (params.nDataBits) {
    case 5:
        tio.c_cflag |= CS5;
        break;
    case 6:
        tio.c_cflag |= CS6;
        break;
    case 7:
        tio.c_cflag |= CS7;
        break;
    default:
        tio.c_cflag |= CS8;
        break;
    }
    if (params.nStopBits == 2) {
        tio.c_cflag |= CSTOPB;
    }
    switch (params.cParity) {
    case 'E':
        tio.c_cflag |= PARENB;
        break;
    case 'O':
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 'M':
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 'S':
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    // N, like any other letter not listed, leaves parity off.
    default:
        break;
    }
    tio.c_ispeed = params.nBaud;
    tio.c_ospeed = params.nBaud;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

unsigned CompareLineParams(const SerialLineParams& wanted, const SerialLineParams& held,
                           bool bPseudoTerminal) {
    unsigned mismatch = LineMismatchNone;
    // The rates are unsigned, so the smaller is taken from the larger to avoid wrapping.
    const uint64_t nOff =
        wanted.nBaud > held.nBaud ? wanted.nBaud - held.nBaud : held.nBaud - wanted.nBaud;
    // The 2 % test multiplies out instead of dividing, in 64 bits so that high rates cannot
    // overflow. For 9600 the bound is 19200: 9792 is off by 192 and passes, 9793 gives 19300 and
    // fails.
    if (nOff * 100 > uint64_t{wanted.nBaud} * 2) {
        mismatch |= LineMismatchBaud;
    }
    if (wanted.nStopBits != held.nStopBits) {
        mismatch |= LineMismatchStopBits;
    }
    if (!bPseudoTerminal) {
        if (wanted.nDataBits != held.nDataBits) {
            mismatch |= LineMismatchDataBits;
        }
        if (wanted.cParity != held.cParity) {
            mismatch |= LineMismatchParity;
        }
    }
    return mismatch;
}

std::string FormatLineParams(const SerialLineParams& params) {
    return std::to_string(params.nBaud) + "," + params.cParity + "," +
           std::to_string(params.nDataBits) + "," + std::to_string(params.nStopBits);
}
