#include "ui/shell/COemBitmap.h"

#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/RegularFile.h"
#include "platform/Win1252.h"
#include "res/ExecutableStrings.h"
#include "res/ResourceIds.h"
#include "ui/dialogs/FileFailureText.h"

#include <QMessageBox>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace {

// Far more than the picture's 190 by 102 pixels at 4 bits need; a larger
// file is read only this far, since nothing beyond it is ever drawn.
constexpr size_t kMaxFileBytes = 1024 * 1024;

// The file's bytes up to the bound; false with errno on a read error.
bool ReadUpTo(int fd, std::vector<uint8_t>& data) {
    data.resize(kMaxFileBytes);
    size_t nRead = 0;
    while (nRead < data.size()) {
        const ssize_t n = ::read(fd, data.data() + nRead, data.size() - nRead);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        nRead += static_cast<size_t>(n);
    }
    data.resize(nRead);
    return true;
}

// The language module's reason for a failed check, continuing
// IDS_OEM_BITMAP_FAILED.
std::string CheckReason(const CResourceModule& module, int nMessageId,
                        const BitmapInfoHeader& header) {
    switch (nMessageId) {
    case IDS_BMP_NOT_LOADABLE:
        return module.LoadString(IDS_OEM_BITMAP_NOT_BMP);
    case IDS_BMP_INVALID:
        return module.LoadString(IDS_OEM_BITMAP_TRUNCATED);
    case IDS_BMP_PLANES:
        return FillArguments(module.LoadString(IDS_OEM_BITMAP_PLANES),
                             {std::to_string(header.biPlanes)});
    case IDS_BMP_BITS_PER_PIXEL:
        return FillArguments(module.LoadString(IDS_OEM_BITMAP_BITS),
                             {std::to_string(header.biBitCount)});
    case IDS_BMP_COMPRESSED:
        return module.LoadString(IDS_OEM_BITMAP_COMPRESSED);
    default:
        return {};
    }
}

} // namespace

bool COemBitmap::Fail(int nMessageId, const std::string& strText) {
    m_nLastMessage = nMessageId;
    // Without a module: the executable's own text.
    const std::string strShown = strText.empty() ? ExecutableString(nMessageId) : strText;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vomar"),
                    QString::fromStdString(Win1252ToUtf8(strShown)), QMessageBox::Ok);
    box.exec();
    return false;
}

bool COemBitmap::FailCheck(int nMessageId, const std::string& strPath,
                           const CResourceModule* pModule) {
    if (pModule == nullptr)
        return Fail(nMessageId);
    return Fail(nMessageId,
                FillArguments(pModule->LoadString(IDS_OEM_BITMAP_FAILED),
                              {Utf8ToWin1252(strPath),
                               CheckReason(*pModule, nMessageId, m_bitmapInfo.bmiHeader)}));
}

bool COemBitmap::LoadFromFile(const std::string& strPath, const CResourceModule* pModule) {
    m_pPixels.reset();
    m_nPixelBytes = 0;
    m_image = QImage();
    m_nDrawRows = 0;
    m_nLastMessage = 0;
    m_fileHeader = BitmapFileHeader();
    m_bitmapInfo = BitmapInfo16();

    // Opened only when it is a regular file, so a FIFO cannot hold start-up.
    const CRegularFile file = OpenRegularFile(strPath);
    std::vector<uint8_t> data;
    if (!file.fd.IsValid() || !ReadUpTo(file.fd.Get(), data)) {
        if (pModule == nullptr)
            return Fail(IDS_BMP_OPEN_FAILED);
        if (file.bNotRegular)
            return Fail(IDS_BMP_OPEN_FAILED, NotRegularFileText(*pModule, strPath));
        const int nError = file.fd.IsValid() ? errno : file.nError;
        return Fail(IDS_BMP_OPEN_FAILED,
                    FillArguments(pModule->LoadString(IDS_OEM_BITMAP_FAILED),
                                  {Utf8ToWin1252(strPath),
                                   SystemReason(static_cast<uint32_t>(nError), true)}));
    }

    uint8_t fileHeader[kBitmapFileHeaderBytes];
    if (data.size() < sizeof fileHeader)
        return FailCheck(IDS_BMP_NOT_LOADABLE, strPath, pModule);
    std::copy_n(data.begin(), sizeof fileHeader, fileHeader);
    m_fileHeader = ParseBitmapFileHeader(fileHeader);
    if (m_fileHeader.bfType != kBitmapType)
        return FailCheck(IDS_BMP_NOT_LOADABLE, strPath, pModule);

    // The info header with its sixteen palette entries.
    uint8_t info[kBitmapInfo16Bytes] = {};
    if (data.size() < sizeof fileHeader + sizeof info)
        return FailCheck(IDS_BMP_INVALID, strPath, pModule);
    std::copy_n(data.begin() + sizeof fileHeader, sizeof info, info);
    m_bitmapInfo = ParseBitmapInfo16(info);
    const BitmapInfoHeader& header = m_bitmapInfo.bmiHeader;
    if (header.biPlanes != 1)
        return FailCheck(IDS_BMP_PLANES, strPath, pModule);
    if (header.biBitCount != 4)
        return FailCheck(IDS_BMP_BITS_PER_PIXEL, strPath, pModule);
    if (header.biCompression != 0)
        return FailCheck(IDS_BMP_COMPRESSED, strPath, pModule);

    // The size field says how much to read; the file says how much there is.
    // Taking the smaller keeps a corrupt size field from asking for
    // gigabytes, and Draw reads only what was really read.
    const size_t nOffset = m_fileHeader.bfOffBits;
    const size_t nAvailable = data.size() > nOffset ? data.size() - nOffset : 0;
    const size_t nWanted = std::min<size_t>(m_fileHeader.bfSize, nAvailable);
    m_pPixels = std::make_unique<uint8_t[]>(std::max<size_t>(nWanted, 1));
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(std::min(nOffset, data.size())), nWanted,
                m_pPixels.get());
    m_nPixelBytes = nWanted;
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
