#pragma once
#include <QFont>
#include <QString>

#include <string_view>

// The fixed-pitch screen font both capture views use: "Courier New" with a
// character height of 12 pixels. Where Courier New itself is not installed,
// fontconfig gives its metric twin Liberation Mono.
QFont CreateViewFont();

// Windows-1252 capture text as the views show it. Received bytes that have
// no visible glyph of their own (the five bytes the code page leaves
// undefined, and the soft hyphen) would be drawn with no width at all and
// pull the columns of the fixed-pitch layout apart, so they are shown as a
// middle dot of one character's width instead.
QString ViewTextFromWin1252(std::string_view text);
