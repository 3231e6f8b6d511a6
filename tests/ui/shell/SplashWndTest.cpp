// The splash window: shown only when enabled, centred, gone after 750 ms or
// at the first key press or click anywhere, which then does nothing else.
#include "tests/support/BrandingTestSupport.h"
#include "ui/shell/COemBitmap.h"
#include "ui/shell/CSplashWnd.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Runs the event loop until the splash window is gone or nMaxMs passed.
void WaitForSplashToClose(int nMaxMs) {
    QElapsedTimer timer;
    timer.start();
    // The limit is tested before any event is handled, so a call with 0 runs no events here and
    // goes straight to the deferred deletion below.
    while (CSplashWnd::GetSplashWnd() != nullptr && timer.elapsed() < nMaxMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Let the closed window's deferred deletion run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs for the full time whether or not the splash closes, so a test can check that it is still
// open part of the way through.
void Spin(int nMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < nMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Delivers the events synchronously through the application, so event filters see them first and
// the outcome can be checked as soon as this returns.
void Click(QWidget* pWidget, Qt::MouseButton eButton = Qt::LeftButton) {
    const QPointF pos(pWidget->width() / 2.0, pWidget->height() / 2.0);
    const QPointF global = pWidget->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, eButton, eButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
    if (eButton == Qt::RightButton) {
        // Sending a right press directly does not produce a context menu event, so it is sent by
        // hand, between press and release.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, pos.toPoint(), global.toPoint());
        QApplication::sendEvent(pWidget, &menu);
    }
    // The last button argument is the set still held, which is empty once the button is up; the
    // press above lists the button itself.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, eButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(pWidget, &release);
}

// The text travels with the key event because that is what a line edit inserts; the key code alone
// would type nothing.
void TypeKey(QWidget* pWidget, Qt::Key eKey, const QString& strText) {
    QKeyEvent press(QEvent::KeyPress, eKey, Qt::NoModifier, strText);
    QApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, eKey, Qt::NoModifier, strText);
    QApplication::sendEvent(pWidget, &release);
}

class SplashWndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BrandingApp();
        ASSERT_TRUE(m_dir.isValid());
        const char* pBin = std::getenv("VOMAR_BIN_DIR");
        // No test should start without its picture, so a failed load ends SetUp here and the test
        // body is skipped.
        ASSERT_TRUE(m_bitmap.LoadFromFile(std::string(pBin ? pBin : ".") + "/OEM.BMP"));

        // A main window with a button, an edit field and a context menu, to
        // see whether input meant to close the splash reaches them.
        auto* pLayout = new QVBoxLayout(&m_main);
        m_pButton = new QPushButton("Button", &m_main);
        m_pEdit = new QLineEdit(&m_main);
        pLayout->addWidget(m_pButton);
        pLayout->addWidget(m_pEdit);
        // With this policy a context menu event becomes a signal, which the second connection
        // below counts without opening a menu.
        m_pButton->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(m_pButton, &QPushButton::clicked, [this] { ++m_nClicks; });
        QObject::connect(m_pButton, &QWidget::customContextMenuRequested, [this] { ++m_nMenus; });
        m_main.resize(400, 300);
        m_main.show();
        m_pEdit->setFocus();
        CSplashWnd::EnableSplashScreen(true);
    }
    // The enabled flag and the current splash are static and outlast the fixture. The window is
    // therefore closed and its deletion run while m_main still exists, and the flag is switched
    // off for the next test.
    void TearDown() override {
        if (CSplashWnd* pSplash = CSplashWnd::GetSplashWnd())
            pSplash->HideSplashScreen();
        WaitForSplashToClose(0);
        CSplashWnd::EnableSplashScreen(false);
    }

    QTemporaryDir m_dir;
    COemBitmap m_bitmap;
    QWidget m_main;
    // Button and edit field are children of m_main, which deletes them; these pointers do not own
    // them.
    QPushButton* m_pButton = nullptr;
    QLineEdit* m_pEdit = nullptr;
    int m_nClicks = 0;
    int m_nMenus = 0;
};

TEST_F(SplashWndTest, ShowsOnlyWhenEnabledAndOnlyOnce) {
    // Undoes the enabling done in SetUp, so the call below has to leave no window.
    CSplashWnd::EnableSplashScreen(false);
    CSplashWnd::ShowSplashScreen(&m_main, m_bitmap);
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);

    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(&m_main, m_bitmap);
    CSplashWnd* pFirst = CSplashWnd::GetSplashWnd();
    ASSERT_NE(pFirst, nullptr);
    // A second call while one is open must keep the existing window and not replace it.
    CSplashWnd::ShowSplashScreen(&m_main, m_bitmap);
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), pFirst);
}

TEST_F(SplashWndTest, IsThePictureCentredAndClosesAfter750Ms) {
    m_main.hide(); // as at start-up: the main window is not on screen yet
    CSplashWnd::ShowSplashScreen(&m_main, m_bitmap);
    CSplashWnd* pSplash = CSplashWnd::GetSplashWnd();
    ASSERT_NE(pSplash, nullptr);
    EXPECT_TRUE(pSplash->isVisible());
    EXPECT_EQ(pSplash->size(), QSize(190, 102));
    const QRect screen = m_main.screen()->availableGeometry();
    // The distance is the sum of the x and y differences; the allowance of 2 covers the rounding
    // of integer centres.
    EXPECT_LE((pSplash->geometry().center() - screen.center()).manhattanLength(), 2);

    const QImage shot = pSplash->grab().toImage();
    shot.save("/tmp/vomar-splash.png");
    // (189, 101) is the last pixel of the 190 by 102 picture, so both far corners and two inner
    // points are compared.
    for (const QPoint at : {QPoint(0, 0), QPoint(189, 101), QPoint(40, 30), QPoint(120, 70)})
        EXPECT_EQ(shot.pixel(at), m_bitmap.GetImage().pixel(at)) << at.x() << "," << at.y();

    // 300 ms is well inside the 750 ms the window should last, while the 5000 ms below is just a
    // ceiling, as that wait ends once the window is gone.
    Spin(300);
    EXPECT_NE(CSplashWnd::GetSplashWnd(), nullptr) << "closed long before its time";
    WaitForSplashToClose(5000);
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
}

TEST_F(SplashWndTest, ClickElsewhereClosesItAndGoesNowhereElse) {
    CSplashWnd::ShowSplashScreen(&m_main, m_bitmap);
    ASSERT_NE(CSplashWnd::GetSplashWnd(), nullptr);
    // Aimed at the button and not at the splash, so the splash has to notice input meant for other
    // widgets.
    Click(m_pButton);
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
    EXPECT_EQ(m_nClicks, 0);
    Click(m_pButton); // the next click is the user's again
    EXPECT_EQ(m_nClicks, 1);

    // The closed window's deferred deletion may still be pending here, so a new splash must not
    // depend on the old one being destroyed.
    CSplashWnd::ShowSplashScreen(&m_main, m_bitmap);
    ASSERT_NE(CSplashWnd::GetSplashWnd(), nullptr);
    Click(m_pButton, Qt::RightButton);
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
    EXPECT_EQ(m_nMenus, 0) << "the closing right click opened a context menu";
    // This second right click shows that the button does report menus, so the 0 above comes from
    // the splash taking the event.
    Click(m_pButton, Qt::RightButton);
    EXPECT_EQ(m_nMenus, 1);
}

TEST_F(SplashWndTest, ClickOnTheSplashItselfClosesIt) {
    CSplashWnd::ShowSplashScreen(&m_main, m_bitmap);
    CSplashWnd* pSplash = CSplashWnd::GetSplashWnd();
    ASSERT_NE(pSplash, nullptr);
    // The press closes the splash, but the release is still sent to it. That works because
    // deletion is deferred until the wait below.
    Click(pSplash);
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
    WaitForSplashToClose(0);
    EXPECT_EQ(m_nClicks, 0);
}

TEST_F(SplashWndTest, KeyPressClosesItAndIsNotTyped) {
    CSplashWnd::ShowSplashScreen(&m_main, m_bitmap);
    ASSERT_NE(CSplashWnd::GetSplashWnd(), nullptr);
    // Sent to the edit field, not to the splash; the "a" must be lost while the later "b" arrives,
    // so just the closing key is taken.
    TypeKey(m_pEdit, Qt::Key_A, "a");
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
    EXPECT_EQ(m_pEdit->text(), "");
    TypeKey(m_pEdit, Qt::Key_B, "b");
    EXPECT_EQ(m_pEdit->text(), "b");
}

TEST_F(SplashWndTest, WithoutAPictureItIsEmptyButStillCloses) {
    CMessageBoxCatcher catcher;
    COemBitmap missing;
    EXPECT_FALSE(missing.LoadFromFile(m_dir.filePath("none.bmp").toStdString()));
    // The failed load leaves a zero header, so the window gets no size, but it still has to exist
    // and close by its timer without input.
    CSplashWnd::ShowSplashScreen(&m_main, missing);
    CSplashWnd* pSplash = CSplashWnd::GetSplashWnd();
    ASSERT_NE(pSplash, nullptr);
    EXPECT_EQ(pSplash->width(), 0);
    EXPECT_EQ(pSplash->height(), 0);
    WaitForSplashToClose(5000);
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
}

} // namespace
