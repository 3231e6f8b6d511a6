/*
 * Draws a small antialiased picture and supplies the 16 colours for its later reduction.
 * DrawOemPicture paints from back to front, so the order of its steps decides what covers what.
 * For the traces, AddFrame turns characters into line levels, TracePath turns the levels into a
 * stepped line, and DrawTrace strokes it. The drawing and OemPalette share the colour constants,
 * so a colour changed here changes in both.
 */
#include "tools/artwork/OemPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace {

// Colours of the picture. The smooth drawing uses only these and blends of
// neighbours among them, so the reduction to 16 entries keeps the edges soft.
const QColor kBackDark(0x0A, 0x14, 0x24);
const QColor kBackMid(0x10, 0x1F, 0x36);
const QColor kBackLight(0x18, 0x2C, 0x4A);
const QColor kGrid(0x22, 0x3A, 0x5C);
const QColor kAmber(0xFF, 0xB3, 0x24);
// No step draws with this directly; it serves the blends. Halfway between kAmber and kAmberDim
// lies about (167, 122, 37), and this is (168, 118, 34), so soft trace edges find a near match.
const QColor kAmberMid(0xA8, 0x76, 0x22);
const QColor kAmberDim(0x4E, 0x40, 0x26);
const QColor kCyan(0x3C, 0xD8, 0xF0);
const QColor kCyanMid(0x24, 0x8C, 0xA8);
const QColor kCyanDim(0x1A, 0x4A, 0x62);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kTextLight(0xC6, 0xD2, 0xE2);
const QColor kTextMid(0x86, 0x98, 0xB2);
const QColor kTextDim(0x4C, 0x60, 0x7E);
const QColor kRed(0xF0, 0x5A, 0x4A);
const QColor kBlack(0x00, 0x00, 0x00);

// One frame of an asynchronous serial character as a logic trace: idle high,
// a start bit low, eight data bits least significant first, a stop bit high.
void AddFrame(std::vector<int>& levels, unsigned char c) {
    // Ten levels per character. 'A' is 0x41, so its frame is 0, then 1 0 0 0 0 0 1 0, then 1.
    levels.push_back(0);
    for (int i = 0; i < 8; ++i)
        levels.push_back((c >> i) & 1);
    levels.push_back(1);
}

QPainterPath TracePath(const std::vector<int>& levels, double x0, double dx, double yHigh,
                       double yLow) {
    QPainterPath path;
    double x = x0;
    int nLast = 1;
    // The lead-in runs at idle level and nLast starts at 1 to match, so a leading start bit gets
    // its falling edge.
    path.moveTo(x0 - 14, yHigh);
    path.lineTo(x, yHigh);
    for (int nLevel : levels) {
        if (nLevel != nLast)
            path.lineTo(x, nLevel ? yHigh : yLow);
        x += dx;
        path.lineTo(x, nLevel ? yHigh : yLow);
        nLast = nLevel;
    }
    // Runs past the right edge of the picture so the line shows no end. It is flat only if the
    // last level was 1, which a stop bit ensures.
    path.lineTo(kOemWidth + 4, yHigh);
    return path;
}

void DrawTrace(QPainter& painter, const QPainterPath& path, const QColor& bright,
               const QColor& dim) {
    painter.setBrush(Qt::NoBrush);
    // The wide dim stroke goes first; drawn second, it would cover the bright one.
    painter.setPen(QPen(dim, 4.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(path);
    painter.setPen(QPen(bright, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(path);
}

void DrawChannelTag(QPainter& painter, int y, const QString& strText, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(5, y, 16, 11), 2.5, 2.5);
    QFont font("Liberation Sans");
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(kBackDark);
    painter.drawText(QRectF(5, y, 16, 11), Qt::AlignCenter, strText);
}

} // namespace

const Palette16& OemPalette() {
    static const Palette16 palette = {
        kBackDark.rgb(), kBackMid.rgb(),  kBackLight.rgb(), kGrid.rgb(),
        kAmber.rgb(),    kAmberMid.rgb(), kAmberDim.rgb(),  kCyan.rgb(),
        kCyanMid.rgb(),  kCyanDim.rgb(),  kWhite.rgb(),     kTextLight.rgb(),
        kTextMid.rgb(),  kTextDim.rgb(),  kRed.rgb(),       kBlack.rgb()};
    return palette;
}

QImage DrawOemPicture() {
    QImage image(kOemWidth, kOemHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient back(0, 0, 0, kOemHeight);
    back.setColorAt(0.0, kBackLight);
    back.setColorAt(0.45, kBackMid);
    back.setColorAt(1.0, kBackDark);
    // A new QImage holds undefined pixels, so this fill has to cover the whole image before the
    // rest is drawn.
    painter.fillRect(image.rect(), back);

    // A faint oscilloscope grid behind the traces.
    painter.setPen(QPen(kGrid, 1.0));
    // The half pixel puts a one-pixel line on pixel centres; otherwise antialiasing would spread
    // it over two columns.
    for (int x = 26; x < kOemWidth; x += 18)
        painter.drawLine(QPointF(x + 0.5, 46), QPointF(x + 0.5, 97));
    for (int y = 46; y < 100; y += 17)
        painter.drawLine(QPointF(24, y + 0.5), QPointF(kOemWidth, y + 0.5));

    // The name.
    QFont title("Liberation Sans");
    title.setPixelSize(31);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    painter.setFont(title);
    painter.setPen(kWhite);
    painter.drawText(QPointF(8, 33), "Vomar");

    // A small mark beside it: one receive line, "RX".
    QFont small("Liberation Sans");
    small.setPixelSize(9);
    small.setBold(true);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    painter.setFont(small);
    painter.setPen(kTextMid);
    painter.drawText(QRectF(104, 10, 82, 11), Qt::AlignRight | Qt::AlignVCenter, "RS-232");
    painter.setPen(kTextLight);
    painter.drawText(QRectF(104, 22, 82, 11), Qt::AlignRight | Qt::AlignVCenter, "MONITOR");
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRed);
    painter.drawEllipse(QPointF(140, 16), 2.4, 2.4);

    // Two lines talking: a request on the first, the answer on the second.
    std::vector<int> first;
    for (unsigned char c : {'A', 'T', '\r'})
        AddFrame(first, c);
    std::vector<int> second;
    // Eight idle bits of 5 pixels each move the first start bit to x = 70, against x = 30 on the
    // other line.
    for (int i = 0; i < 8; ++i)
        second.push_back(1);
    for (unsigned char c : {'O', 'K'})
        AddFrame(second, c);
    DrawTrace(painter, TracePath(first, 30, 5, 52, 64), kAmber, kAmberDim);
    DrawTrace(painter, TracePath(second, 30, 5, 77, 89), kCyan, kCyanDim);
    // Drawn after the traces because the tag reaches x = 21 and the lead-in already begins at x =
    // 16.
    DrawChannelTag(painter, 52, "1", kAmber);
    DrawChannelTag(painter, 77, "2", kCyan);

    // Thin frame so the picture sits well on a light dialog.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kBlack, 1.0));
    // Inset by half a pixel so the pen covers just the outermost pixels.
    painter.drawRect(QRectF(0.5, 0.5, kOemWidth - 1, kOemHeight - 1));
    // Ends painting before the image is returned, while the painter object still exists.
    painter.end();
    return image;
}
