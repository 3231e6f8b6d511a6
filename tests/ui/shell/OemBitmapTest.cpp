// Loading and drawing the OEM picture: the checks and their messages in
// order, and drawing that never reads outside what the file held.
#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "res/ExecutableStrings.h"
#include "res/ResourceIds.h"
#include "tests/support/BrandingTestSupport.h"
#include "tests/support/COutsideFiles.h"
#include "ui/shell/COemBitmap.h"

#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Writes BMP files built from BmpSpec values, loads them with COemBitmap and checks what loading
// reports and which pixels drawing puts on a canvas. A generated case goes through Write, which
// replaces the one OEM.BMP in the test's own directory, then LoadFromFile, and then either the
// caught message boxes or the row count from Draw. Bad headers are refused at load, while a file
// that merely lacks pixel data loads and shows its shortage in Draw. Where boxes are counted, a
// refused file gives exactly one and a loaded file none.
class OemBitmapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BrandingApp();
        // A failed assertion in SetUp makes the framework skip the test body, so no test goes on
        // to write into a directory that does not exist.
        ASSERT_TRUE(m_dir.isValid());
    }
    std::string Write(const std::string& strBytes) {
        const std::string strPath = m_dir.filePath("OEM.BMP").toStdString();
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before the path is returned. Truncation matters because cases reuse the name: a
        // 10-byte file written after a full picture must not keep the old tail.
        std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strBytes;
        return strPath;
    }
    // The framework builds a new fixture for each test, so each has its own directory, which is
    // removed with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(OemBitmapTest, EachCheckShowsItsOwnMessage) {
    BmpSpec eightBit;
    eightBit.nBits = 8;
    BmpSpec rle4;
    rle4.nCompression = 2;
    BmpSpec notBm;
    notBm.cType0 = 'P';
    notBm.cType1 = '6';
    BmpSpec shortFileHeader;
    // Ends inside the 14-byte file header, so this counts as no BMP at all, while the two cuts
    // below fall after that header and count as truncated.
    shortFileHeader.llTotalBytes = 10;
    BmpSpec shortInfo;
    // The file header is whole, but 30 of the info header's 40 bytes are present.
    shortInfo.llTotalBytes = 14 + 30;
    BmpSpec shortPalette;
    // 78 bytes in all: past both headers, which end at 54, but short of the 118 where a palette of
    // 16 four-byte colours would end.
    shortPalette.llTotalBytes = 14 + 44 + 20;
    BmpSpec twoPlanes;
    twoPlanes.nPlanes = 2;
    BmpSpec eightBitRle;
    eightBitRle.nBits = 8;
    eightBitRle.nCompression = 1; // the bit count is checked first

    // nMessage: the executable's text without a module; nReason (with the
    // number it names, if any): the reason after IDS_OEM_BITMAP_FAILED with
    // a module.
    const struct {
        const char* pName;
        BmpSpec spec;
        // 0 marks a case that must load: LoadFromFile returns true, the last message stays 0 and
        // no box appears.
        int nMessage;
        int nReason;
        const char* pszNumber;
    } cases[] = {
        {"4-bit", BmpSpec(), 0, 0, nullptr},
        {"8-bit", eightBit, IDS_BMP_BITS_PER_PIXEL, IDS_OEM_BITMAP_BITS, "8"},
        {"RLE4", rle4, IDS_BMP_COMPRESSED, IDS_OEM_BITMAP_COMPRESSED, nullptr},
        {"not BM", notBm, IDS_BMP_NOT_LOADABLE, IDS_OEM_BITMAP_NOT_BMP, nullptr},
        {"short file header", shortFileHeader, IDS_BMP_NOT_LOADABLE, IDS_OEM_BITMAP_NOT_BMP,
         nullptr},
        {"short info header", shortInfo, IDS_BMP_INVALID, IDS_OEM_BITMAP_TRUNCATED, nullptr},
        {"short palette", shortPalette, IDS_BMP_INVALID, IDS_OEM_BITMAP_TRUNCATED, nullptr},
        {"two planes", twoPlanes, IDS_BMP_PLANES, IDS_OEM_BITMAP_PLANES, "2"},
        {"8-bit RLE8", eightBitRle, IDS_BMP_BITS_PER_PIXEL, IDS_OEM_BITMAP_BITS, "8"},
    };
    // With the session's language module the message names the file and
    // the reason in that language.
    const char* pBin = std::getenv("VOMAR_BIN_DIR");
    // The same cases run against both modules, so the text has to come from the module passed in
    // and not from a fixed language.
    for (const char* pszLanguage : {"Deutsch", "English"}) {
        CResourceModule module;
        ASSERT_TRUE(module.Load(std::string(pBin ? pBin : ".") + "/" + pszLanguage + ".DLL"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(pszLanguage) + ": " + c.pName);
            // Catcher and bitmap are new for each case, so the box count and last message checked
            // below belong to this file alone.
            CMessageBoxCatcher catcher;
            COemBitmap bitmap;
            const std::string strPath = Write(MakeBmp(c.spec));
            EXPECT_EQ(bitmap.LoadFromFile(strPath, &module), c.nMessage == 0);
            // The code stays the executable's message number even when a module supplies the text
            // that is shown.
            EXPECT_EQ(bitmap.GetLastMessage(), c.nMessage);
            if (c.nMessage == 0) {
                EXPECT_TRUE(catcher.Boxes().empty());
                continue;
            }
            // Module strings are Windows-1252 and the box text is compared as UTF-8, so they are
            // converted before any argument is filled in.
            std::string strReason = Win1252ToUtf8(module.LoadString(c.nReason));
            if (c.pszNumber != nullptr)
                strReason = FillArguments(strReason, {c.pszNumber});
            // This has to be an ASSERT, since the next check indexes the first box.
            ASSERT_EQ(catcher.Boxes().size(), 1u);
            // The text is filled in two stages: the number goes into the reason, then path and
            // reason go into the outer message. For the 8-bit file, "8" completes the reason,
            // which then becomes the second argument here.
            EXPECT_EQ(catcher.Boxes()[0].strText.toStdString(),
                      FillArguments(Win1252ToUtf8(module.LoadString(IDS_OEM_BITMAP_FAILED)),
                                    {strPath, strReason}));
        }
    }
    // The same cases again without a module: the box now holds the executable's own text for
    // nMessage, with neither path nor reason.
    for (const auto& c : cases) {
        CMessageBoxCatcher catcher;
        COemBitmap bitmap;
        const bool bLoaded = bitmap.LoadFromFile(Write(MakeBmp(c.spec)));
        EXPECT_EQ(bLoaded, c.nMessage == 0) << c.pName;
        EXPECT_EQ(bitmap.IsLoaded(), bLoaded) << c.pName;
        EXPECT_EQ(bitmap.GetLastMessage(), c.nMessage) << c.pName;
        if (c.nMessage == 0) {
            EXPECT_TRUE(catcher.Boxes().empty()) << c.pName;
            continue;
        }
        ASSERT_EQ(catcher.Boxes().size(), 1u) << c.pName;
        EXPECT_EQ(catcher.Boxes()[0].strText.toStdString(),
                  Win1252ToUtf8(ExecutableString(c.nMessage)))
            << c.pName;
        EXPECT_EQ(catcher.Boxes()[0].eIcon, QMessageBox::Critical);
    }
}

// The parent folder "nowhere" does not exist either, so opening fails before any header is read.
TEST_F(OemBitmapTest, MissingFileShowsTheOpenFailureAndDrawsNothing) {
    CMessageBoxCatcher catcher;
    COemBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadFromFile(m_dir.filePath("nowhere/OEM.BMP").toStdString()));
    EXPECT_EQ(bitmap.GetLastMessage(), IDS_BMP_OPEN_FAILED);
    ASSERT_EQ(catcher.Boxes().size(), 1u);
    EXPECT_EQ(catcher.Boxes()[0].strText.toStdString(), "Datei nicht ladbar");
    // With nothing read the header stays zero, unlike a file refused for its contents, whose
    // header is kept.
    EXPECT_EQ(bitmap.GetBitmapInfo().bmiHeader.biWidth, 0);

    QImage canvas(200, 120, QImage::Format_ARGB32);
    // QImage leaves new pixels uninitialised, so without this fill the white check at the end
    // would mean nothing.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    EXPECT_EQ(bitmap.Draw(painter, 0, 0), 0);
    painter.end();
    EXPECT_EQ(canvas.pixel(10, 10), QColor(Qt::white).rgb());
}

// A picture that cannot be read at all: the file and the system's reason,
// or that it is no regular file, in the session's language; nothing waits
// on a FIFO.
TEST_F(OemBitmapTest, UnreadableFileIsNamedWithTheReason) {
    const char* pBin = std::getenv("VOMAR_BIN_DIR");
    COutsideFiles outside(m_dir.path().toStdString(), "Fifo.BMP", "Zero.BMP", "Folder.BMP");
    ASSERT_TRUE(outside.Ok());
    for (const char* pszLanguage : {"Deutsch", "English"}) {
        CResourceModule module;
        ASSERT_TRUE(module.Load(std::string(pBin ? pBin : ".") + "/" + pszLanguage + ".DLL"));
        // Captures the module of this pass by reference, so the helper must not outlive the loop
        // body.
        auto text = [&](int nId) { return Win1252ToUtf8(module.LoadString(nId)); };
        const std::string strMissing = m_dir.filePath("nowhere/OEM.BMP").toStdString();
        // Built inside the language loop because the expected texts come from the loaded module.
        // The missing file and the folder carry the system's error text; the FIFO and the device
        // link are named as no regular file, with the path as the sole argument.
        const struct {
            const char* pszName;
            std::string strPath;
            std::string strExpected;
        } cases[] = {
            {"missing", strMissing,
             FillArguments(text(IDS_OEM_BITMAP_FAILED), {strMissing, std::strerror(ENOENT)})},
            {"a folder", outside.Folder().string(),
             FillArguments(text(IDS_OEM_BITMAP_FAILED),
                           {outside.Folder().string(), std::strerror(EISDIR)})},
            {"a FIFO", outside.Fifo().string(),
             FillArguments(text(IDS_NOT_REGULAR_FILE), {outside.Fifo().string()})},
            {"a link to /dev/zero", outside.Zero().string(),
             FillArguments(text(IDS_NOT_REGULAR_FILE), {outside.Zero().string()})},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(pszLanguage) + ": " + c.pszName);
            CMessageBoxCatcher catcher;
            COemBitmap bitmap;
            EXPECT_FALSE(bitmap.LoadFromFile(c.strPath, &module));
            // All four cases share this one code; the difference between them shows in the box
            // text alone.
            EXPECT_EQ(bitmap.GetLastMessage(), IDS_BMP_OPEN_FAILED);
            ASSERT_EQ(catcher.Boxes().size(), 1u);
            EXPECT_EQ(catcher.Boxes()[0].strText.toStdString(), c.strExpected);
            EXPECT_EQ(catcher.Boxes()[0].eIcon, QMessageBox::Critical);
        }
    }
}

// Loading fails on the bit count, yet width and height from the refused header stay readable
// through GetBitmapInfo.
TEST_F(OemBitmapTest, RejectedHeaderIsKeptForTheSplashSize) {
    CMessageBoxCatcher catcher;
    BmpSpec eightBit;
    eightBit.nBits = 8;
    eightBit.nWidth = 120;
    eightBit.nHeight = 60;
    COemBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadFromFile(Write(MakeBmp(eightBit))));
    EXPECT_EQ(bitmap.GetBitmapInfo().bmiHeader.biWidth, 120);
    EXPECT_EQ(bitmap.GetBitmapInfo().bmiHeader.biHeight, 60);
}

// Draws the bitmap onto a white canvas at (x, y) and checks every pixel of
// the 190 by 102 area against the picture: drawn where the file held the
// pixel, untouched (white) where it did not.
void ExpectDrawn(const COemBitmap& bitmap, int nExpectedRows,
                 const std::function<bool(int, int)>& held, const char* pName) {
    // An offset other than zero, and different in x and y, exposes drawing that ignores or swaps
    // its position. The area ends at 203 by 111, which leaves a white margin on the 240 by 140
    // canvas.
    const int x0 = 13, y0 = 9;
    QImage canvas(240, 140, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    EXPECT_EQ(bitmap.Draw(painter, x0, y0), nExpectedRows) << pName;
    painter.end();
    int nWrong = 0;
    for (int y = 0; y < COemBitmap::kHeight; ++y)
        for (int x = 0; x < COemBitmap::kWidth; ++x) {
            const QRgb expected =
                held(x, y) ? TestPaletteRgb(TestPixelIndex(x, y)) : QColor(Qt::white).rgb();
            // The count rises on mismatches alone, and only the first four are reported one by
            // one, so a wholly wrong picture does not print 19380 failures.
            if (canvas.pixel(x0 + x, y0 + y) != expected && ++nWrong < 5)
                ADD_FAILURE() << pName << ": pixel " << x << "," << y;
        }
    EXPECT_EQ(nWrong, 0) << pName;
    // Nothing beyond the 190 by 102 area.
    EXPECT_EQ(canvas.pixel(x0 + COemBitmap::kWidth, y0), QColor(Qt::white).rgb()) << pName;
    // Samples (13, 111), the first canvas pixel under the area's left edge; the line above samples
    // (203, 9), just right of its top row.
    EXPECT_EQ(canvas.pixel(x0, y0 + COemBitmap::kHeight), QColor(Qt::white).rgb()) << pName;
}

TEST_F(OemBitmapTest, DrawsOnlyWhatTheFileHolds) {
    const int nStride = 96; // 190 pixels of 4 bits, padded to 4 bytes
    auto all = [](int, int) { return true; };

    BmpSpec full;
    BmpSpec halfRows; // the first 51 stored rows: the bottom half of the picture
    // 51 rows of 96 bytes are 4896 bytes. Rows are stored bottom-up, so these are picture rows 101
    // down to 51.
    halfRows.llPixelBytes = 51 * nStride;
    BmpSpec tinySizeField;           // the size field covers the headers and 100 pixel bytes
    tinySizeField.llSizeField = 100; // the loader reads this many pixel bytes
    BmpSpec hugeSizeField;
    hugeSizeField.llSizeField = 0xFFFFFFFFll;
    BmpSpec topDown;
    // A negative height means the top row is stored first; the drawn picture must come out the
    // same way up as the full one.
    topDown.nHeight = -102;
    BmpSpec offsetPastEnd;
    offsetPastEnd.llOffset = 1 << 20;
    // The file has 618 bytes and the offset points to 1048576, so there is no pixel to read, yet
    // loading succeeds.
    offsetPastEnd.llTotalBytes = 118 + 500;
    BmpSpec cutMidRow; // the file ends 10 bytes into its last stored row
    cutMidRow.llTotalBytes = 118 + 101 * nStride + 10;

    const struct {
        const char* pName;
        BmpSpec spec;
        int nRows;
        // Takes picture coordinates with y 0 at the top, whatever the order of rows in the file.
        // With 100 bytes, row 101 takes 96 and the other 4 give 8 pixels of row 100, hence x < 8
        // and a count of 2 rows. In the cut file, 10 bytes give 20 pixels of row 0, and that
        // partial row counts too.
        std::function<bool(int, int)> held;
    } cases[] = {
        {"full", full, 102, all},
        {"half the rows", halfRows, 51, [](int, int y) { return y >= 51; }},
        {"size field too small", tinySizeField, 2,
         [](int x, int y) { return y == 101 || (y == 100 && x < 8); }},
        {"size field huge", hugeSizeField, 102, all},
        {"top-down rows", topDown, 102, all},
        {"pixel offset past the end", offsetPastEnd, 0, [](int, int) { return false; }},
        {"file cut within a row", cutMidRow, 102, [](int x, int y) { return y > 0 || x < 20; }},
    };
    for (const auto& c : cases) {
        CMessageBoxCatcher catcher;
        COemBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadFromFile(Write(MakeBmp(c.spec)))) << c.pName;
        EXPECT_TRUE(catcher.Boxes().empty()) << c.pName;
        ExpectDrawn(bitmap, c.nRows, c.held, c.pName);
    }
}

// Only row counts are compared here. Draw has to limit itself by the header's size, by the 190 by
// 102 area and by the bytes present, whichever is smallest.
TEST_F(OemBitmapTest, HeaderSizesThatDoNotMatchThePictureAreClipped) {
    // A header that claims far more than the file holds, one that claims
    // less than 190 by 102, and widths no row offset may wrap on.
    BmpSpec huge;
    huge.nWidth = 4000;
    huge.nHeight = 4000;
    // A row of 4000 pixels takes 2000 bytes, so three rows are present. Stored bottom-up they are
    // rows 3999 to 3997, far below the 102 that are drawn, so the count is 0.
    huge.llPixelBytes = 2000 * 3;
    BmpSpec small;
    small.nWidth = 50;
    small.nHeight = 20;
    BmpSpec wrapWidth;
    // Four bits for each of 2^31-1 pixels no longer fit in 32 bits, so the row length has to be
    // worked out in a wider type.
    wrapWidth.nWidth = 0x7FFFFFFF;
    wrapWidth.nHeight = 2;
    wrapWidth.llPixelBytes = 1000; // the bottom row only: the top one starts 2^30 bytes on
    BmpSpec negativeWidth;
    negativeWidth.nWidth = -190;
    BmpSpec minHeight;
    // The magnitude of this height, 2^31, does not fit in an int32, so it cannot simply be negated
    // in that type.
    minHeight.nHeight = INT32_MIN; // top-down, its first 102 rows present
    minHeight.llPixelBytes = 96 * 102;

    const struct {
        const char* pName;
        BmpSpec spec;
        int nRows;
    } cases[] = {
        {"4000 by 4000 with 6000 bytes", huge, 0},
        {"50 by 20", small, 20},
        {"width 2^31-1", wrapWidth, 1},
        {"negative width", negativeWidth, 0},
        {"height INT32_MIN", minHeight, 102},
    };
    for (const auto& c : cases) {
        CMessageBoxCatcher catcher;
        COemBitmap bitmap;
        // Even these headers are accepted at load, so it is Draw that has to cope with them.
        ASSERT_TRUE(bitmap.LoadFromFile(Write(MakeBmp(c.spec)))) << c.pName;
        QImage canvas(240, 140, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        EXPECT_EQ(bitmap.Draw(painter, 0, 0), c.nRows) << c.pName;
    }
}

} // namespace
