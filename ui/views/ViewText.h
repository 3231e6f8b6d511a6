#pragma once
#include <QColor>
#include <QFont>
#include <QString>

#include <string_view>

// The fixed-pitch screen font both capture views use: "Courier New" with a
// character height of 12 pixels. Where Courier New itself is not installed,
// fontconfig gives its metric twin Liberation Mono.
QFont CreateViewFont();

// The print font: the same face 72 device units high, which on the printer's
// fixed 600 dpi is 8.6 pt.
QFont CreatePrintFont();

// The colour both views draw line-event records in (break, framing,
// parity, overrun, ...), so they stand out among the bytes.
QColor LineEventColor();

// What the views draw for a received byte that has no visible glyph of its
// own: a light shade, one character wide, which stands for no byte of the
// code page (a middle dot would read as the byte 0xB7).
constexpr char16_t kNoGlyphStandIn = u'\u2591';

// Windows-1252 capture text as the views show it. Received bytes without a
// visible glyph (DEL, the five bytes the code page leaves undefined, and the
// soft hyphen) would be drawn with no width at all and pull the columns of
// the fixed-pitch layout apart, so they are shown as kNoGlyphStandIn.
QString ViewTextFromWin1252(std::string_view text);
