#pragma once
#include <QImage>
#include <cstddef>
#include <cstdint>

// The parts of a Windows bitmap file the OEM picture needs, as stored in the
// file (little-endian, no padding), and the decoding of its 4-bit pixels.
// Nothing here needs a window, so the decoding is tested on its own.

struct BitmapFileHeader { // 14 bytes
    uint16_t bfType = 0;
    uint32_t bfSize = 0;
    uint16_t bfReserved1 = 0;
    uint16_t bfReserved2 = 0;
    uint32_t bfOffBits = 0;
};

struct BitmapInfoHeader { // 40 bytes
    uint32_t biSize = 0;
    int32_t biWidth = 0;
    int32_t biHeight = 0; // positive: rows bottom-up; negative: top-down
    uint16_t biPlanes = 0;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

struct RgbQuad {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};

// The info header with its 16-entry colour table: 104 bytes in the file.
struct BitmapInfo16 {
    BitmapInfoHeader bmiHeader;
    RgbQuad bmiColors[16];
};

constexpr size_t kBitmapFileHeaderBytes = 14;
constexpr size_t kBitmapInfo16Bytes = 40 + 16 * 4;
constexpr uint16_t kBitmapType = 0x4D42; // "BM"

BitmapFileHeader ParseBitmapFileHeader(const uint8_t (&bytes)[kBitmapFileHeaderBytes]);
BitmapInfo16 ParseBitmapInfo16(const uint8_t (&bytes)[kBitmapInfo16Bytes]);

// Decodes the top-left nWidth by nHeight pixels of a 4-bit, uncompressed
// picture whose pixel rows lie in pPixels (nBytes of them) as the header
// describes them: rows padded to four bytes, bottom-up unless the height is
// negative, the left pixel of each byte in its high nibble. A pixel whose
// byte lies beyond nBytes, or outside the picture the header describes,
// stays transparent: nothing is ever read outside the array, whatever the
// header says. Returns the number of rows that received at least one pixel.
int DecodeDib4(const BitmapInfo16& info, const uint8_t* pPixels, size_t nBytes, int nWidth,
               int nHeight, QImage& image);
