/*
 * Builds a complete 16-colour bitmap in memory and writes it to disk in one go. WriteBmp4 works
 * out the sizes first, because the headers at the front hold them, then appends headers, palette
 * and pixel rows in file order. Put16 and Put32 store the header numbers low byte first, and
 * NearestEntry picks the palette index for each pixel.
 */
#include "tools/artwork/Bmp4Writer.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t n) {
    out.push_back(uint8_t(n));
    out.push_back(uint8_t(n >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(n >> (8 * i)));
}

int NearestEntry(QRgb rgb, const Palette16& palette) {
    int nBest = 0;
    long lBest = -1;
    for (int i = 0; i < 16; ++i) {
        // Weighted distance: the eye is kinder to errors in blue than in green.
        const long dr = qRed(rgb) - qRed(palette[i]);
        const long dg = qGreen(rgb) - qGreen(palette[i]);
        const long db = qBlue(rgb) - qBlue(palette[i]);
        const long lDist = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // A negative lBest means nothing has been compared yet. On a tie the lower index stays,
        // since only a smaller distance replaces it.
        if (lBest < 0 || lDist < lBest) {
            lBest = lDist;
            nBest = i;
        }
    }
    return nBest;
}

} // namespace

bool WriteBmp4(const QImage& source, const Palette16& palette, const std::string& strPath) {
    // RGB32 makes each pixel one QRgb, which the scan line cast below depends on.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int nWidth = image.width();
    const int nHeight = image.height();
    // Four bits per pixel, rounded up to whole 32-bit words: 190 pixels make 760 bits, so 24 words
    // or 96 bytes.
    const uint32_t nStride = ((uint32_t(nWidth) * 4 + 31) / 32) * 4;
    const uint32_t nPixelBytes = nStride * uint32_t(nHeight);
    const uint32_t nOffset = 14 + 40 + 16 * 4;

    std::vector<uint8_t> out;
    out.reserve(nOffset + nPixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, nOffset + nPixelBytes); // file size
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, nOffset);
    Put32(out, 40); // info header size
    Put32(out, uint32_t(nWidth));
    Put32(out, uint32_t(nHeight)); // positive: rows bottom-up
    Put16(out, 1);                 // planes
    Put16(out, 4);                 // bits per pixel
    Put32(out, 0);                 // BI_RGB
    Put32(out, nPixelBytes);
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, 16);
    Put32(out, 16);
    for (QRgb rgb : palette) {
        out.push_back(uint8_t(qBlue(rgb)));
        out.push_back(uint8_t(qGreen(rgb)));
        out.push_back(uint8_t(qRed(rgb)));
        out.push_back(0);
    }
    for (int y = nHeight - 1; y >= 0; --y) {
        const QRgb* pLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::vector<uint8_t> row(nStride, 0);
        for (int x = 0; x < nWidth; ++x) {
            const int nEntry = NearestEntry(pLine[x], palette);
            // The left pixel of a pair takes the high half: entries 4 and 10 give 0x4A. The OR
            // needs the zeroed row, which also leaves the padding at zero.
            row[x / 2] |= uint8_t((x % 2 == 0) ? nEntry << 4 : nEntry);
        }
        out.insert(out.end(), row.begin(), row.end());
    }

    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // A failed open leaves the stream in a failed state too, so this test covers it.
    return bool(file);
}
