/*
 * Supplies the fonts, the line-event colour and the text conversion the capture views draw with,
 * and the headings of table models. LineEventColor tries one red after another against
 * ContrastRatio, which rests on RelativeLuminance. No function here keeps state between calls.
 */
#include "ui/views/ViewText.h"

#include "platform/Win1252.h"

#include <algorithm>
#include <cmath>

namespace {

QFont CreateFixedFont(int nPixels) {
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(nPixels);
    font.setWeight(QFont::Normal);
    // Steers Qt to a monospaced substitute when the named family is missing.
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

namespace {

double RelativeLuminance(const QColor& color) {
    // Undoes the sRGB curve, since the weights below apply to linear light. They add up to 1, so
    // white gives 1 and black 0.
    auto linear = [](float fChannel) {
        const double d = fChannel;
        return d <= 0.04045 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double dFirst = RelativeLuminance(first);
    const double dSecond = RelativeLuminance(second);
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(dFirst, dSecond) + 0.05) / (std::min(dFirst, dSecond) + 0.05);
}

QColor LineEventColor(std::initializer_list<QColor> backgrounds) {
    auto worstContrast = [&](const QColor& color) {
        // 21 is the highest ratio there is, so without backgrounds the starting red is returned.
        double dWorst = 21;
        for (const QColor& background : backgrounds)
            dWorst = std::min(dWorst, ContrastRatio(color, background));
        return dWorst;
    };
    // Pure red from the dark red the views always had (0xC00000, 6.5:1 on
    // white), made darker on light backgrounds and lighter on dark ones
    // until it stands out enough: whichever way black or white lies further
    // from the backgrounds.
    const double dStep = worstContrast(Qt::black) >= worstContrast(Qt::white) ? -0.01 : 0.01;
    // A pure red's HSL lightness is half its red channel: 192 / 255 / 2 is about 0.376.
    double dLightness = 0xC0 / 255.0 / 2;
    QColor color = QColor::fromHslF(0, 1, static_cast<float>(dLightness));
    // The clamp lands exactly on 0 or 1, so the loop ends at black or white even if no shade
    // reaches the contrast.
    while (worstContrast(color) < kLineEventContrast && dLightness > 0 && dLightness < 1) {
        dLightness = std::clamp(dLightness + dStep, 0.0, 1.0);
        color = QColor::fromHslF(0, 1, static_cast<float>(dLightness));
    }
    return color.toRgb();
}

QString ViewTextFromWin1252(std::string_view text) {
    // Each byte becomes one UTF-16 unit, so the loop fills the uninitialised string completely.
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* pOut = result.data();
    for (const char c : text) {
        char32_t cp = Win1252ToUnicode(static_cast<uint8_t>(c));
        // Tested after conversion: byte 0x80 is by now the euro sign, U+20AC, and passes.
        if (cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0xAD) {
            cp = kNoGlyphStandIn;
        }
        *pOut++ = QChar(static_cast<char16_t>(cp));
    }
    return result;
}

QVariant HeadingData(const QStringList& headers, int nColumns, int nSection,
                     Qt::Orientation orientation, int nRole) {
    if (orientation != Qt::Horizontal || nSection < 0 || nSection >= nColumns)
        return {};
    switch (nRole) {
    case Qt::DisplayRole:
        // A column without a heading text gets an empty string.
        return nSection < headers.size() ? headers[nSection] : QString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}
