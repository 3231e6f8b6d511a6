/*
 * Paints a square icon in a fixed 64-unit coordinate system, so the same shapes serve different
 * sizes. DrawAppIcon clears the image, lays down the tile, then strokes two paths over it that
 * Trace builds from tables of levels. The stroke width is picked from the size, because the
 * painter's scaling shrinks pens along with shapes.
 */
#include "tools/artwork/AppIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A short logic trace in a 64-unit tile: idle, a pulse train, idle.
QPainterPath Trace(double yHigh, double yLow, const int* pLevels, int nCount) {
    QPainterPath path;
    const double x0 = 10;
    const double dx = 44.0 / nCount;
    path.moveTo(x0, yHigh);
    double x = x0;
    int nLast = 1;
    for (int i = 0; i < nCount; ++i) {
        const double y = pLevels[i] ? yHigh : yLow;
        // The vertical edge is needed on a change, or the next lineTo would slope. With ten levels
        // dx is 4.4, so a 1 then a 0 runs flat to x = 14.4, drops there and goes on to 18.8.
        if (pLevels[i] != nLast)
            path.lineTo(x, y);
        x += dx;
        path.lineTo(x, y);
        nLast = pLevels[i];
    }
    return path;
}

} // namespace

QImage DrawAppIcon(int nSize) {
    QImage image(nSize, nSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // At nSize 16 the factor is 0.25, so a stroke of 5.0 units covers 1.25 pixels.
    painter.scale(nSize / 64.0, nSize / 64.0);

    QLinearGradient back(0, 0, 0, 64);
    back.setColorAt(0.0, QColor(0x1E, 0x36, 0x5A));
    back.setColorAt(1.0, QColor(0x0A, 0x14, 0x24));
    painter.setPen(QPen(QColor(0x05, 0x0B, 0x16), 1.5));
    painter.setBrush(back);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // The thinner the tile, the bolder the stroke must be to stay visible.
    const double dWidth = nSize <= 24 ? 5.0 : (nSize <= 48 ? 3.6 : 3.0);
    static const int first[] = {1, 0, 1, 0, 0, 1, 1, 0, 1, 1};
    static const int second[] = {1, 1, 1, 0, 1, 1, 0, 0, 1, 1};
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(QColor(0xFF, 0xB3, 0x24), dWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(Trace(15, 29, first, 10));
    painter.setPen(
        QPen(QColor(0x3C, 0xD8, 0xF0), dWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(Trace(37, 51, second, 10));
    painter.end();
    return image;
}
