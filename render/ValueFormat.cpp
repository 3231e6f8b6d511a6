/*
 * Gives a record value its text in a display mode, and translates modes to words and back.
 * ValueText chooses between a hex pair, the byte itself and a name; a value without a hex or byte
 * form in its mode falls through to ValueName. Its views point into static tables and stay valid,
 * while FormatValue and GetValueName return copies.
 */
#include "render/ValueFormat.h"

#include <array>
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
// The words are indexed by mode, so renumbering the modes stops the build until the table is
// reordered.
static_assert(DISPLAY_HEX == 0 && DISPLAY_PURE_HEX == 1 && DISPLAY_ASCII == 2);
// The range must span exactly the six entries of kErrorNames, which are indexed by the distance
// from its start: 9012 gives entry 2, "!CBO!".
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
    // Also the result for 33 to 255, which have no names: GetValueName(65) gives "!?|".
    return kUnknownName;
}

// "00 " to "FF ", three characters each, and every byte as itself: the
// renderings are views of these, so none is made per record.
constexpr auto kHexTexts = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<char, 256 * 3> texts{};
    for (size_t byte = 0; byte < 256; ++byte) {
        texts[byte * 3] = kDigits[byte >> 4];
        texts[byte * 3 + 1] = kDigits[byte & 0xF];
        texts[byte * 3 + 2] = ' ';
    }
    return texts;
}();
constexpr auto kBytes = [] {
    std::array<char, 256> bytes{};
    for (size_t byte = 0; byte < 256; ++byte) {
        bytes[byte] = static_cast<char>(byte);
    }
    return bytes;
}();

std::string_view HexText(int byte) {
    // Needs a byte of 0..255, which ValueText checks first. For 65 the view starts at 195 and
    // reads "41 ".
    return std::string_view(kHexTexts.data() + static_cast<size_t>(byte) * 3, 3);
}

} // namespace

std::string GetValueName(int value) {
    return std::string(ValueName(value));
}

std::string_view ValueText(int mode, int value) {
    switch (mode) {
    case DISPLAY_HEX:
        // Starts at 33 so that controls and the blank show by name: 13 gives "<CR >" here but "0D
        // " in pure hex.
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
            return std::string_view(kBytes.data() + value, 1);
        }
        break;
    default:
        // An unknown mode gives an empty text, unlike an unknown value in a valid mode, which
        // gives kUnknownName.
        return {};
    }
    return ValueName(value);
}

std::string FormatValue(int mode, int value) {
    return std::string(ValueText(mode, value));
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
