#include "ui/views/ViewText.h"

#include "platform/Win1252.h"

namespace {

QFont CreateFixedFont(int nPixels) {
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(nPixels);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    font.setFixedPitch(true);
    font.setKerning(false);
    return font;
}

} // namespace

QFont CreateViewFont() {
    return CreateFixedFont(12);
}

QFont CreatePrintFont() {
    return CreateFixedFont(72);
}

QColor LineEventColor() {
    // A dark red that stays readable on white and on the table's alternate
    // row colour.
    return QColor(0xC0, 0x00, 0x00);
}

QString ViewTextFromWin1252(std::string_view text) {
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* pOut = result.data();
    for (const char c : text) {
        char32_t cp = Win1252ToUnicode(static_cast<uint8_t>(c));
        if (cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0xAD) {
            cp = kNoGlyphStandIn;
        }
        *pOut++ = QChar(static_cast<char16_t>(cp));
    }
    return result;
}
