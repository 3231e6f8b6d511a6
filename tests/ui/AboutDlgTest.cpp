// The about box: form 100 of each language module with the OEM picture at
// (145, 7), and its OK button.
#include "platform/CResourceModule.h"
#include "tests/ui/BrandingTestSupport.h"
#include "ui/CAboutDlg.h"
#include "ui/COemBitmap.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Without the variable the paths built from this start at the root, such as "/Deutsch.DLL".
std::string BinDir() {
    const char* pDir = std::getenv("VOMAR_BIN_DIR");
    return pDir ? pDir : "";
}

// The parameter is a language module's file name without ".DLL".
class AboutDlgTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override { BrandingApp(); }
};

TEST_P(AboutDlgTest, ShowsTheFormWithThePictureAt145By7) {
    CResourceModule module;
    ASSERT_TRUE(module.Load(BinDir() + "/" + GetParam() + ".DLL"));
    COemBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromFile(BinDir() + "/OEM.BMP"));

    CAboutDlg dlg(module, bitmap);
    ASSERT_TRUE(dlg.IsTemplateLoaded());
    EXPECT_FALSE(dlg.windowTitle().isEmpty());
    const QRect picture(CAboutDlg::kPictureX, CAboutDlg::kPictureY, COemBitmap::kWidth,
                        COemBitmap::kHeight);
    EXPECT_TRUE(dlg.rect().contains(picture));
    // Direct children only: a deeper widget's geometry is relative to its own parent and could not
    // be compared with a rectangle in dialog coordinates.
    for (QWidget* pChild : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(pChild->geometry().intersects(picture))
            << pChild->objectName().toStdString() << " covers the picture";

    dlg.show();
    // RGB32 has no alpha, so the pixels compare by colour alone.
    const QImage shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QString("/tmp/vomar-about-%1.png").arg(QString::fromStdString(GetParam())));
    const QImage& image = bitmap.GetImage();
    // Points inside the picture, shifted by its corner: with the corner at (145, 7), (189, 101) is
    // read from the dialog at (334, 108).
    for (const QPoint at : {QPoint(0, 0), QPoint(189, 101), QPoint(95, 50), QPoint(30, 60)})
        EXPECT_EQ(shot.pixel(picture.topLeft() + at), image.pixel(at)) << at.x() << "," << at.y();
}

TEST_P(AboutDlgTest, OkClosesIt) {
    CResourceModule module;
    ASSERT_TRUE(module.Load(BinDir() + "/" + GetParam() + ".DLL"));
    // Left unloaded, as this test is about the button alone.
    COemBitmap bitmap;
    CAboutDlg dlg(module, bitmap);
    QAbstractButton* pOk = nullptr;
    // Looks the button up by its "id" property, not its caption, which may differ between the
    // languages.
    for (QAbstractButton* pButton : dlg.findChildren<QAbstractButton*>())
        if (pButton->property("id").toInt() == 1)
            pOk = pButton;
    ASSERT_NE(pOk, nullptr);
    // Queued before DoModal, which blocks: the click fires once the dialog's event loop runs.
    QTimer::singleShot(0, pOk, &QAbstractButton::click);
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
}

// Runs each TEST_P above once per language.
INSTANTIATE_TEST_SUITE_P(Both, AboutDlgTest, ::testing::Values("Deutsch", "English"));

TEST(AboutDlgWithoutForm, DoesNotRun) {
    BrandingApp();
    CResourceModule module;
    ASSERT_TRUE(module.Load(std::string(VOMAR_LANG_FIXTURES) + "/Minimal.DLL"));
    COemBitmap bitmap;
    CAboutDlg dlg(module, bitmap);
    EXPECT_FALSE(dlg.IsTemplateLoaded());
    // No click is queued here, so the call has to return by itself; -1 is neither Accepted (1) nor
    // Rejected (0).
    EXPECT_EQ(dlg.DoModal(), -1);
}

} // namespace
