// The OEM picture's header parsing and 4-bit decoding on arbitrary files: the
// input is read as a whole bitmap file, the pixel bytes taken from the
// header's offset on, as the loader takes them.
#include "ui/shell/Dib4.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < kBitmapFileHeaderBytes + kBitmapInfo16Bytes)
        return 0;
    uint8_t fileHeader[kBitmapFileHeaderBytes];
    uint8_t info[kBitmapInfo16Bytes];
    std::memcpy(fileHeader, pData, sizeof fileHeader);
    std::memcpy(info, pData + sizeof fileHeader, sizeof info);
    const BitmapFileHeader header = ParseBitmapFileHeader(fileHeader);
    const BitmapInfo16 bitmapInfo = ParseBitmapInfo16(info);
    const size_t nOffset = std::min<size_t>(header.bfOffBits, nSize);
    const size_t nBytes = std::min<size_t>(header.bfSize, nSize - nOffset);
    QImage image;
    DecodeDib4(bitmapInfo, pData + nOffset, nBytes, 190, 102, image);
    return 0;
}
