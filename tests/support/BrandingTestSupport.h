#pragma once
// Shared by the OEM bitmap, splash window and about box tests: the
// application object, synthetic bitmap files, and a closer for the message
// boxes the code under test opens.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

inline QApplication& BrandingApp() {
    static int argc = 1;
    static char szName[] = "vomar-test";
    static char* argv[] = {szName, nullptr};
    static QApplication* pApp = new QApplication(argc, argv);
    return *pApp;
}

// The palette index of pixel (x, y) in the synthetic pictures: bands that
// make a shifted or mirrored draw visible.
inline int TestPixelIndex(int x, int y) {
    return (x / 7 + 3 * (y / 5)) % 16;
}
inline uint32_t TestPaletteRgb(int nIndex) {
    return 0xFF000000u | uint32_t((nIndex * 16) << 16) | uint32_t((255 - nIndex * 13) << 8) |
           uint32_t((nIndex * 37) & 0xFF);
}

struct BmpSpec {
    int32_t nWidth = 190;
    int32_t nHeight = 102; // negative: top-down rows
    uint16_t nPlanes = 1;
    uint16_t nBits = 4;
    uint32_t nCompression = 0;
    char cType0 = 'B', cType1 = 'M';
    int64_t llSizeField = -1;  // -1: the true file size
    int64_t llOffset = -1;     // -1: right after the palette
    int64_t llPixelBytes = -1; // -1: every row; else cut (or padded with zeros) to this
    int64_t llTotalBytes = -1; // -1: all; else the file is cut to this many bytes
};

// A Windows bitmap file as bytes, its pixels from TestPixelIndex.
inline std::string MakeBmp(const BmpSpec& spec) {
    auto put16 = [](std::string& s, uint32_t n) {
        s += char(n & 0xFF);
        s += char((n >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& s, uint32_t n) {
        put16(s, n & 0xFFFF);
        put16(s, n >> 16);
    };
    const int64_t llRows = spec.nHeight < 0 ? -int64_t(spec.nHeight) : spec.nHeight;
    const int64_t llStride = ((int64_t(spec.nWidth) * 4 + 31) / 32) * 4;
    std::string pixels;
    if (spec.nWidth > 0 && spec.nWidth <= 4096) {
        // Rows beyond a given pixel count are never made: a header may claim
        // far more than the file holds.
        for (int64_t r = 0; r < llRows && r < 4096; ++r) {
            if (spec.llPixelBytes >= 0 && int64_t(pixels.size()) >= spec.llPixelBytes)
                break;
            const int y = int(spec.nHeight > 0 ? llRows - 1 - r : r) % 4096;
            std::string row(size_t(llStride), '\0');
            for (int x = 0; x < spec.nWidth; ++x)
                row[size_t(x / 2)] |=
                    char(x % 2 == 0 ? TestPixelIndex(x, y) << 4 : TestPixelIndex(x, y));
            pixels += row;
        }
    }
    if (spec.llPixelBytes >= 0)
        pixels.resize(size_t(spec.llPixelBytes), '\0');
    const uint32_t nOffset = spec.llOffset >= 0 ? uint32_t(spec.llOffset) : 14 + 40 + 64;
    std::string out;
    out += spec.cType0;
    out += spec.cType1;
    const uint32_t nTrueSize = nOffset + uint32_t(pixels.size());
    put32(out, spec.llSizeField >= 0 ? uint32_t(spec.llSizeField) : nTrueSize);
    put32(out, 0);
    put32(out, nOffset);
    put32(out, 40);
    put32(out, uint32_t(spec.nWidth));
    put32(out, uint32_t(spec.nHeight));
    put16(out, spec.nPlanes);
    put16(out, spec.nBits);
    put32(out, spec.nCompression);
    put32(out, uint32_t(pixels.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 16);
    put32(out, 16);
    for (int i = 0; i < 16; ++i) {
        const uint32_t rgb = TestPaletteRgb(i);
        out += char(rgb & 0xFF);
        out += char((rgb >> 8) & 0xFF);
        out += char((rgb >> 16) & 0xFF);
        out += '\0';
    }
    out.resize(std::max<size_t>(out.size(), nOffset), '\0');
    out += pixels;
    if (spec.llTotalBytes >= 0)
        out.resize(size_t(spec.llTotalBytes));
    return out;
}

// Closes every message box that opens while it lives, keeping its text and
// icon, so no test is ever left hanging on a modal box.
class CMessageBoxCatcher {
  public:
    struct Box {
        QString strText;
        QMessageBox::Icon eIcon;
    };
    CMessageBoxCatcher() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_boxes.push_back({pBox->text(), pBox->icon()});
                pBox->done(QMessageBox::Ok);
            }
        });
        m_timer.start(5);
    }
    const std::vector<Box>& Boxes() const { return m_boxes; }

  private:
    QTimer m_timer;
    std::vector<Box> m_boxes;
};
