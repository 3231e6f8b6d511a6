// The about box: form IDD_ABOUTBOX of each language module with the OEM
// picture at (145, 7), and its OK button.
#include "platform/CResourceModule.h"
#include "platform/ThreadPriority.h"
#include "platform/Win1252Qt.h"
#include "res/ResourceIds.h"
#include "tests/support/BrandingTestSupport.h"
#include "tests/support/DropCapSysNice.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/shell/COemBitmap.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

// An unset variable gives "", and a module path then becomes "/English.DLL".
std::string BinDir() {
    const char* pDir = std::getenv("VOMAR_BIN_DIR");
    return pDir ? pDir : "";
}

// GetParam gives the module's base name, so one test body covers both languages.
class AboutDlgTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override { BrandingApp(); }
};

TEST_P(AboutDlgTest, ShowsTheFormWithThePictureAt145By7) {
    CResourceModule module;
    ASSERT_TRUE(module.Load(BinDir() + "/" + GetParam() + ".DLL"));
    COemBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromFile(BinDir() + "/OEM.BMP"));

    CAboutDlg dlg(module, bitmap.GetImage());
    ASSERT_TRUE(dlg.IsTemplateLoaded());
    EXPECT_FALSE(dlg.windowTitle().isEmpty());
    // In dialog coordinates, like the children's geometry it is compared with below.
    const QRect picture(CAboutDlg::kPictureX, CAboutDlg::kPictureY, COemBitmap::kWidth,
                        COemBitmap::kHeight);
    EXPECT_TRUE(dlg.rect().contains(picture));
    for (QWidget* pChild : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(pChild->geometry().intersects(picture))
            << pChild->objectName().toStdString() << " covers the picture";

    dlg.show();
    // Drops the alpha channel, which would otherwise take part in the pixel comparison.
    const QImage shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QString("/tmp/vomar-about-%1.png").arg(QString::fromStdString(GetParam())));
    const QImage& image = bitmap.GetImage();
    // The two ends of a diagonal and two points between. A picture drawn one pixel off would show
    // wherever neighbouring pixels differ.
    for (const QPoint at : {QPoint(0, 0), QPoint(189, 101), QPoint(95, 50), QPoint(30, 60)})
        EXPECT_EQ(shot.pixel(picture.topLeft() + at), image.pixel(at)) << at.x() << "," << at.y();
}

TEST_P(AboutDlgTest, OkClosesIt) {
    CResourceModule module;
    ASSERT_TRUE(module.Load(BinDir() + "/" + GetParam() + ".DLL"));
    COemBitmap bitmap;
    CAboutDlg dlg(module, bitmap.GetImage());
    QAbstractButton* pOk = nullptr;
    // Finds the button by its command id, so the test does not depend on the translated caption.
    for (QAbstractButton* pButton : dlg.findChildren<QAbstractButton*>())
        if (pButton->property("id").toInt() == IDOK)
            pOk = pButton;
    ASSERT_NE(pOk, nullptr);
    // The click has to be queued first, because DoModal returns only after the dialog has closed.
    QTimer::singleShot(0, pOk, &QAbstractButton::click);
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
}

// The line on the port readers' priority, after a thread was raised as a
// reader is: with CAP_SYS_NICE to SCHED_FIFO, without it (and with no
// RLIMIT_RTPRIO, RLIMIT_NICE or RealtimeKit) to nothing. It sits in the
// box, clear of the picture and of every control of the form.
TEST_P(AboutDlgTest, NamesThePriorityTheReadersGot) {
    CResourceModule module;
    ASSERT_TRUE(module.Load(BinDir() + "/" + GetParam() + ".DLL"));
    COemBitmap bitmap;
    // Without the capability the first pass could not raise its thread, so the test is skipped
    // rather than failed.
    if (!HasCapSysNice())
        GTEST_SKIP() << "needs CAP_SYS_NICE to raise a thread";
    // First pass with the capability kept, second with it dropped.
    for (const bool bDrop : {false, true}) {
        bool bDropped = false;
        // A thread of its own for each pass: the capability is dropped for that thread alone, so
        // the test's thread keeps it for the next language. The join makes bDropped readable here
        // and ends the attempt before the dialog is built.
        std::thread([&] {
            // When nothing is to be dropped, the left side is true and DropCapSysNice is not
            // called.
            bDropped = !bDrop || DropCapSysNice();
            SetThreadPriorityLevel(CurrentThreadId(), THREAD_PRIORITY_HIGHEST);
        }).join();
        // Asserted out here because a failed ASSERT inside the lambda would leave only the lambda,
        // not the test.
        ASSERT_TRUE(bDropped);
        // A new dialog for each pass, built after the attempt whose result its label has to show.
        CAboutDlg dlg(module, bitmap.GetImage());
        auto* pLabel = dlg.findChild<QLabel*>("readerPriorityLabel");
        ASSERT_NE(pLabel, nullptr);
        const std::string strText = pLabel->text().toStdString();
        if (bDrop) {
            // The whole text must match the module's own string, in whichever language is loaded.
            EXPECT_EQ(pLabel->text(), ToQString(module.LoadString(IDS_READER_PRIORITY_NORMAL)));
        } else {
            // Only the policy and its number are looked for, as the words around them depend on
            // the language. A "%s" still in the text would mean the placeholder was not filled in.
            EXPECT_NE(strText.find("SCHED_FIFO 10"), std::string::npos) << strText;
            EXPECT_EQ(strText.find("%s"), std::string::npos) << strText;
        }
        EXPECT_TRUE(dlg.rect().contains(pLabel->geometry()));
        const QRect picture(CAboutDlg::kPictureX, CAboutDlg::kPictureY, COemBitmap::kWidth,
                            COemBitmap::kHeight);
        EXPECT_FALSE(pLabel->geometry().intersects(picture));
        for (QWidget* pChild : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // The label is left out, since its rectangle would intersect itself.
            if (pChild != pLabel) {
                EXPECT_FALSE(pChild->geometry().intersects(pLabel->geometry()))
                    << pChild->objectName().toStdString();
            }
        }
    }
}

// Three parameterized tests with two languages make six runs.
INSTANTIATE_TEST_SUITE_P(Both, AboutDlgTest, ::testing::Values("Deutsch", "English"));

// A plain TEST without the fixture, so it calls BrandingApp itself. The module loads, but the
// dialog finds no form in it.
TEST(AboutDlgWithoutForm, DoesNotRun) {
    BrandingApp();
    CResourceModule module;
    ASSERT_TRUE(module.Load(std::string(VOMAR_LANG_FIXTURES) + "/Minimal.DLL"));
    COemBitmap bitmap;
    CAboutDlg dlg(module, bitmap.GetImage());
    EXPECT_FALSE(dlg.IsTemplateLoaded());
    // Returns at once with a value that is neither Accepted (1) nor Rejected (0), so a caller can
    // tell a missing form from a closed box.
    EXPECT_EQ(dlg.DoModal(), -1);
}

} // namespace
