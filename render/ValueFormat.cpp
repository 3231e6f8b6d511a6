#include "render/ValueFormat.h"

#include <string_view>

namespace {

constexpr std::string_view kUnknownName = "!?|";

// Names of the control characters and the blank, 0..32.
constexpr std::string_view kControlNames[33] = {
    "<NUL>", "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>", "<BS >",
    "<HT >", "<LF >", "<VT >", "<FF >", "<CR >", "<SO >", "<SI >", "<DLE>", "<DC1>",
    "<DC2>", "<DC3>", "<DC4>", "<NAK>", "<SYN>", "<ETB>", "<CAN>", "<EM >", "<SUB>",
    "<ESC>", "<FS >", "<GS >", "<RS >", "<US >", "<SPC>",
};

// Names of the line errors, VALUE_FRAMING to VALUE_TX_FULL of
// records/ValueCodes.h.
constexpr std::string_view kErrorNames[6] = {"!Frm!", "!IOE!", "!CBO!", "!IBO!", "!PEr!", "!TBF!"};

constexpr int kBreak = 1001;

// Indexed by display mode.
constexpr const char* kDisplayModeWords[] = {"Hexadezimal", "Reine Hexanzeige", "ASCII-Anzeige"};
static_assert(DISPLAY_HEX == 0 && DISPLAY_PURE_HEX == 1 && DISPLAY_ASCII == 2);
constexpr int kFirstError = 9010;
constexpr int kLastError = 9015;

std::string_view ValueName(int value) {
    if (value >= 0 && value <= 32) {
        return kControlNames[value];
    }
    if (value == kBreak) {
        return "<BRK>";
    }
    if (value >= kFirstError && value <= kLastError) {
        return kErrorNames[value - kFirstError];
    }
    return kUnknownName;
}

std::string HexText(int byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const char text[3] = {kDigits[(byte >> 4) & 0xF], kDigits[byte & 0xF], ' '};
    return std::string(text, 3);
}

} // namespace

std::string GetValueName(int value) {
    return std::string(ValueName(value));
}

std::string FormatValue(int mode, int value) {
    switch (mode) {
    case DISPLAY_HEX:
        if (value >= 33 && value <= 255) {
            return HexText(value);
        }
        break;
    case DISPLAY_PURE_HEX:
        if (value >= 0 && value <= 255) {
            return HexText(value);
        }
        break;
    case DISPLAY_ASCII:
        if (value >= 33 && value <= 255) {
            return std::string(1, static_cast<char>(value));
        }
        break;
    default:
        return {};
    }
    return GetValueName(value);
}

const char* DisplayModeWord(int mode) {
    if (mode < 0 || mode >= static_cast<int>(std::size(kDisplayModeWords)))
        return nullptr;
    return kDisplayModeWords[mode];
}

int DisplayModeFromWord(std::string_view word) {
    for (int mode = 0; mode < static_cast<int>(std::size(kDisplayModeWords)); ++mode) {
        if (word == kDisplayModeWords[mode])
            return mode;
    }
    return -1;
}
