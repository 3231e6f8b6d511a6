#pragma once
#include "ui/shell/Dib4.h"

#include <QImage>
#include <memory>
#include <string>

class CResourceModule;
class QPainter;

// The program's one picture, "OEM.BMP" beside the executable: a 16-colour,
// uncompressed Windows bitmap, read and checked once at start-up and drawn
// by the splash window and the about box. A file that fails a check shows
// its message and is not drawn: with a language module IDS_OEM_BITMAP_FAILED
// naming the file and the reason (the system's, IDS_NOT_REGULAR_FILE, or
// one of IDS_OEM_BITMAP_NOT_BMP to IDS_OEM_BITMAP_COMPRESSED), without one
// the executable's own strings IDS_BMP_OPEN_FAILED to IDS_BMP_COMPRESSED.
class COemBitmap {
  public:
    // The area every draw covers, whatever size the file's header states.
    static constexpr int kWidth = 190;
    static constexpr int kHeight = 102;

    COemBitmap() = default;
    COemBitmap(const COemBitmap&) = delete;
    COemBitmap& operator=(const COemBitmap&) = delete;

    // Reads and checks the file; true when its pixels are loaded. A failure
    // shows its message in a box with the error icon, in the language of
    // pModule when one is given.
    bool LoadFromFile(const std::string& strPath, const CResourceModule* pModule = nullptr);
    // Draws the picture with its top-left corner at (x, y), never scaled;
    // returns the number of rows drawn, 0 when nothing is loaded.
    int Draw(QPainter& painter, int x, int y) const;

    bool IsLoaded() const { return m_pPixels != nullptr; }
    // The executable's string id of the last load's failure, 0 after a
    // success.
    int GetLastMessage() const { return m_nLastMessage; }
    const BitmapFileHeader& GetFileHeader() const { return m_fileHeader; }
    const BitmapInfo16& GetBitmapInfo() const { return m_bitmapInfo; }
    // The picture as Draw paints it (transparent where the file holds no
    // pixel); null when nothing is loaded.
    const QImage& GetImage() const { return m_image; }

  private:
    bool Fail(int nMessageId, const std::string& strText = {});
    bool FailCheck(int nMessageId, const std::string& strPath, const CResourceModule* pModule);

    BitmapFileHeader m_fileHeader;
    BitmapInfo16 m_bitmapInfo;
    std::unique_ptr<uint8_t[]> m_pPixels; // null until a load succeeds
    size_t m_nPixelBytes = 0;             // bytes the file really held
    QImage m_image;                       // decoded once, at load
    int m_nDrawRows = 0;
    int m_nLastMessage = 0;
};
