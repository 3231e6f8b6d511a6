/*
 * Turns the bytes of a 4-bit bitmap into plain structs and a QImage. The parsers assemble each
 * field from its bytes, so host byte order and struct padding don't matter; DecodeDib4 then takes
 * size, row order and colours from the parsed info. It clips first to the smaller of the requested
 * and the described size, then row by row to the bytes present.
 */
#include "ui/shell/Dib4.h"

#include <algorithm>

namespace {

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p) {
    // Widened before shifting, as a top byte of 0x80 or more shifted by 24 would not fit an int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

BitmapFileHeader ParseBitmapFileHeader(const uint8_t (&bytes)[kBitmapFileHeaderBytes]) {
    BitmapFileHeader header;
    header.bfType = Le16(bytes + 0);
    header.bfSize = Le32(bytes + 2);
    header.bfReserved1 = Le16(bytes + 6);
    header.bfReserved2 = Le16(bytes + 8);
    header.bfOffBits = Le32(bytes + 10);
    return header;
}

BitmapInfo16 ParseBitmapInfo16(const uint8_t (&bytes)[kBitmapInfo16Bytes]) {
    BitmapInfo16 info;
    BitmapInfoHeader& h = info.bmiHeader;
    h.biSize = Le32(bytes + 0);
    h.biWidth = int32_t(Le32(bytes + 4));
    h.biHeight = int32_t(Le32(bytes + 8));
    h.biPlanes = Le16(bytes + 12);
    h.biBitCount = Le16(bytes + 14);
    h.biCompression = Le32(bytes + 16);
    h.biSizeImage = Le32(bytes + 20);
    h.biXPelsPerMeter = int32_t(Le32(bytes + 24));
    h.biYPelsPerMeter = int32_t(Le32(bytes + 28));
    h.biClrUsed = Le32(bytes + 32);
    h.biClrImportant = Le32(bytes + 36);
    for (int i = 0; i < 16; ++i) {
        // The colour table follows the 40-byte header; its last entry, i = 15, takes bytes 100 to
        // 103.
        const uint8_t* p = bytes + 40 + 4 * i;
        info.bmiColors[i] = RgbQuad{p[0], p[1], p[2], p[3]};
    }
    return info;
}

int DecodeDib4(const BitmapInfo16& info, const uint8_t* pPixels, size_t nBytes, int nWidth,
               int nHeight, QImage& image) {
    image = QImage(nWidth, nHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const int64_t llWidth = info.bmiHeader.biWidth;
    // Widened before negating, as the lowest int32_t has no positive counterpart.
    const int64_t llRows = info.bmiHeader.biHeight < 0 ? -int64_t(info.bmiHeader.biHeight)
                                                       : int64_t(info.bmiHeader.biHeight);
    const bool bBottomUp = info.bmiHeader.biHeight > 0;
    if (pPixels == nullptr || llWidth <= 0 || llRows <= 0)
        return 0;

    QRgb palette[16];
    for (int i = 0; i < 16; ++i) {
        const RgbQuad& q = info.bmiColors[i];
        palette[i] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    // 64-bit arithmetic throughout: the header's numbers are the file's, and
    // a hostile width must not wrap a row offset back into the array.
    const int64_t llStride = ((llWidth * 4 + 31) / 32) * 4;
    const int nCols = int(std::min<int64_t>(nWidth, llWidth));
    const int nRows = int(std::min<int64_t>(nHeight, llRows));
    int nDrawn = 0;
    for (int y = 0; y < nRows; ++y) {
        const int64_t llRow = bBottomUp ? llRows - 1 - y : y;
        // A width of 9 gives a stride of 8 bytes, so with 3 rows bottom-up, y = 0 reads from byte
        // 16.
        const int64_t llRowStart = llRow * llStride;
        // Skips instead of stopping: bottom-up offsets fall as y grows, so later rows may still
        // lie within the array.
        if (llRowStart >= int64_t(nBytes))
            continue;
        const int64_t llAvailable = int64_t(nBytes) - llRowStart;
        // Each byte holds two pixels, so 3 bytes left allow 6 columns.
        const int nRowCols = int(std::min<int64_t>(nCols, llAvailable * 2));
        QRgb* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* pRow = pPixels + llRowStart;
        for (int x = 0; x < nRowCols; ++x) {
            const uint8_t byte = pRow[x / 2];
            pLine[x] = palette[(x % 2 == 0) ? (byte >> 4) : (byte & 0x0F)];
        }
        if (nRowCols > 0)
            ++nDrawn;
    }
    return nDrawn;
}
