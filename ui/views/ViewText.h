#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <string_view>

// The fixed-pitch screen font both capture views use: "Courier New" with a
// character height of 12 pixels. Where Courier New itself is not installed,
// fontconfig gives its metric twin Liberation Mono.
QFont CreateViewFont();

// The print font: the same face 72 device units high, which on the printer's
// fixed 600 dpi is 8.6 pt.
QFont CreatePrintFont();

// The contrast ratio of two colours as the Web Content Accessibility
// Guidelines define it, from their relative luminance: 1 for equal colours
// up to 21 for black on white.
double ContrastRatio(const QColor& first, const QColor& second);

// The contrast a line event's text keeps against its background, the least
// the guidelines ask of normal text.
constexpr double kLineEventContrast = 4.5;

// The colour both views draw line-event records in (break, framing,
// parity, overrun, ...), so they stand out among the bytes: a red, dark on
// light backgrounds and light on dark ones, with at least
// kLineEventContrast against each of the backgrounds the text lies on (the
// view's base colour, and the table's alternate rows).
QColor LineEventColor(std::initializer_list<QColor> backgrounds);

// What the views draw for a received byte that has no visible glyph of its
// own: a light shade, one character wide, which stands for no byte of the
// code page (a middle dot would read as the byte 0xB7).
constexpr char16_t kNoGlyphStandIn = u'\u2591';

// Windows-1252 capture text as the views show it. Received bytes without a
// visible glyph (DEL, the five bytes the code page leaves undefined, and the
// soft hyphen) would be drawn with no width at all and pull the columns of
// the fixed-pitch layout apart, so they are shown as kNoGlyphStandIn.
QString ViewTextFromWin1252(std::string_view text);

// A table model's heading of column nSection of nColumns: the text of
// headers, left-aligned; nothing for the rows or another role.
QVariant HeadingData(const QStringList& headers, int nColumns, int nSection,
                     Qt::Orientation orientation, int nRole);
