#include "ui/shell/COemBitmap.h"

#include "platform/Win1252.h"
#include "res/ExecutableStrings.h"
#include "res/ResourceIds.h"

#include <QMessageBox>
#include <QPainter>
#include <algorithm>
#include <fstream>

bool COemBitmap::Fail(int nMessageId) {
    m_nLastMessage = nMessageId;
    // Shown before any language module is loaded: the executable's own text.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vomar"),
                    QString::fromStdString(Win1252ToUtf8(ExecutableString(nMessageId))),
                    QMessageBox::Ok);
    box.exec();
    return false;
}

bool COemBitmap::LoadFromFile(const std::string& strPath) {
    m_pPixels.reset();
    m_nPixelBytes = 0;
    m_image = QImage();
    m_nDrawRows = 0;
    m_nLastMessage = 0;
    m_fileHeader = BitmapFileHeader();
    m_bitmapInfo = BitmapInfo16();

    std::ifstream file(strPath, std::ios::binary);
    if (!file.is_open())
        return Fail(IDS_BMP_OPEN_FAILED);

    uint8_t fileHeader[kBitmapFileHeaderBytes];
    file.read(reinterpret_cast<char*>(fileHeader), sizeof fileHeader);
    if (file.gcount() < std::streamsize(sizeof fileHeader))
        return Fail(IDS_BMP_NOT_LOADABLE);
    m_fileHeader = ParseBitmapFileHeader(fileHeader);
    if (m_fileHeader.bfType != kBitmapType)
        return Fail(IDS_BMP_NOT_LOADABLE);

    // The info header with the first palette entry, then the other fifteen.
    uint8_t info[kBitmapInfo16Bytes] = {};
    file.read(reinterpret_cast<char*>(info), 44);
    if (file.gcount() < 44)
        return Fail(IDS_BMP_INVALID);
    file.read(reinterpret_cast<char*>(info) + 44, 60);
    if (file.gcount() < 60)
        return Fail(IDS_BMP_INVALID);
    m_bitmapInfo = ParseBitmapInfo16(info);
    const BitmapInfoHeader& header = m_bitmapInfo.bmiHeader;
    if (header.biPlanes != 1)
        return Fail(IDS_BMP_PLANES);
    if (header.biBitCount != 4)
        return Fail(IDS_BMP_BITS_PER_PIXEL);
    if (header.biCompression != 0)
        return Fail(IDS_BMP_COMPRESSED);

    // The size field says how much to read; the file says how much there is.
    // Taking the smaller keeps a corrupt size field from asking for
    // gigabytes, and Draw reads only what was really read.
    file.seekg(0, std::ios::end);
    const std::streamoff llFileSize = file.tellg();
    const std::streamoff llAvailable =
        std::max<std::streamoff>(0, llFileSize - std::streamoff(m_fileHeader.bfOffBits));
    const size_t nWanted = size_t(std::min<std::streamoff>(m_fileHeader.bfSize, llAvailable));
    m_pPixels = std::make_unique<uint8_t[]>(std::max<size_t>(nWanted, 1));
    file.clear();
    file.seekg(std::streamoff(m_fileHeader.bfOffBits), std::ios::beg);
    if (nWanted > 0 && file) {
        file.read(reinterpret_cast<char*>(m_pPixels.get()), std::streamsize(nWanted));
        m_nPixelBytes = size_t(std::max<std::streamsize>(0, file.gcount()));
    }
    m_nDrawRows =
        DecodeDib4(m_bitmapInfo, m_pPixels.get(), m_nPixelBytes, kWidth, kHeight, m_image);
    return true;
}

int COemBitmap::Draw(QPainter& painter, int x, int y) const {
    if (!IsLoaded())
        return 0;
    painter.drawImage(x, y, m_image);
    return m_nDrawRows;
}
