#pragma once
#include <string>
#include <string_view>

// Text of one capture value: a received byte 0..255 or a line event code.
// Stateless and allocation-free for every result (all fit the small-string
// buffer, and ValueText makes none), so views, printouts and the log writer call them from any
// thread.

// Display modes stored in each record.
constexpr int DISPLAY_HEX = 0;      // "Hexadezimal": hex for 33..255, names below
constexpr int DISPLAY_PURE_HEX = 1; // "Reine Hexanzeige": hex for every byte
constexpr int DISPLAY_ASCII = 2;    // "ASCII-Anzeige": the byte itself for 33..255

// The word the settings file keeps for a display mode (key "Anzeige"); null
// for a mode other than the three above.
const char* DisplayModeWord(int mode);
// The display mode a settings word names, matched exactly; -1 for any other
// word.
int DisplayModeFromWord(std::string_view word);

// The rendering of value in mode: "41 " style hex, the byte itself, or the
// value's name; an empty string for a mode other than the three above.
// Negative values are not bytes and render as the unknown name in every mode.
std::string FormatValue(int mode, int value);
// The same as a view of static text, for renderers that must not allocate.
std::string_view ValueText(int mode, int value);

// The five-character name of a control character, the blank or a line event,
// "!?|" for any other value.
std::string GetValueName(int value);
