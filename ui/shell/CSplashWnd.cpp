#include "ui/shell/CSplashWnd.h"

#include "ui/shell/COemBitmap.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

bool CSplashWnd::s_bShowSplashWnd = false;
CSplashWnd* CSplashWnd::s_pSplashWnd = nullptr;

namespace {

// After a click has closed the splash window, the rest of that click (its
// release, and the context menu a right click raises) is not delivered
// either; the next press ends this.
bool s_bSwallowClickRest = false;

// Sees every event of the application before its receiver while the splash
// window is up, or the rest of the click that closed it is pending.
class CSplashEventFilter : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        return CSplashWnd::PreTranslateAppMessage(pEvent);
    }
};

CSplashEventFilter* s_pFilter = nullptr;

void InstallFilter() {
    if (s_pFilter == nullptr && qApp != nullptr) {
        s_pFilter = new CSplashEventFilter;
        qApp->installEventFilter(s_pFilter);
    }
}

void RemoveFilterWhenIdle() {
    if (s_pFilter != nullptr && CSplashWnd::GetSplashWnd() == nullptr && !s_bSwallowClickRest) {
        if (qApp != nullptr)
            qApp->removeEventFilter(s_pFilter);
        // Not deleted here: this may run inside the filter's own call.
        s_pFilter->deleteLater();
        s_pFilter = nullptr;
    }
}

bool IsPress(QEvent::Type eType) {
    return eType == QEvent::MouseButtonPress || eType == QEvent::MouseButtonDblClick ||
           eType == QEvent::NonClientAreaMouseButtonPress ||
           eType == QEvent::NonClientAreaMouseButtonDblClick;
}

} // namespace

CSplashWnd::CSplashWnd(QWidget* pParent, const COemBitmap& bitmap)
    : QWidget(pParent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_bitmap(bitmap) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The picture covers the window: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

CSplashWnd::~CSplashWnd() {
    if (s_pSplashWnd == this)
        s_pSplashWnd = nullptr;
    RemoveFilterWhenIdle();
}

void CSplashWnd::EnableSplashScreen(bool bEnable) {
    s_bShowSplashWnd = bEnable;
}

void CSplashWnd::ShowSplashScreen(QWidget* pParent, const COemBitmap& bitmap) {
    if (!s_bShowSplashWnd || s_pSplashWnd != nullptr)
        return;
    s_pSplashWnd = new CSplashWnd(pParent, bitmap);
    // The size is the header's, also when the file was rejected after the
    // header was read; without a header the window is empty and invisible
    // but still closes on time. A hostile size is kept to the screen.
    const BitmapInfoHeader& header = bitmap.GetBitmapInfo().bmiHeader;
    const QScreen* pScreen = pParent ? pParent->screen() : QGuiApplication::primaryScreen();
    const QSize limit = pScreen ? pScreen->size() : QSize(4096, 4096);
    const int nWidth = int(std::clamp<int64_t>(header.biWidth, 0, limit.width()));
    const int nHeight =
        int(std::clamp<int64_t>(std::llabs(int64_t(header.biHeight)), 0, limit.height()));
    s_pSplashWnd->setFixedSize(nWidth, nHeight);
    s_pSplashWnd->OnCreate();
    InstallFilter();
    s_pSplashWnd->show();
    // Paint now: the main window is created before the event loop runs, and
    // the picture should be there while the user waits for it.
    s_pSplashWnd->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CSplashWnd::OnCreate() {
    // Centred on the owner when it is on screen already, else on the screen.
    QRect area;
    if (parentWidget() != nullptr && parentWidget()->isVisible())
        area = parentWidget()->frameGeometry();
    else if (const QScreen* pScreen =
                 parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        area = pScreen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
    QTimer::singleShot(kShowMilliseconds, this, [this] { HideSplashScreen(); });
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_bitmap.Draw(painter, 0, 0);
}

void CSplashWnd::HideSplashScreen() {
    if (s_pSplashWnd == this)
        s_pSplashWnd = nullptr;
    QWidget* pOwner = parentWidget();
    hide();
    // The event that closed us may still be on its way through this object.
    deleteLater();
    if (pOwner != nullptr)
        pOwner->update();
    RemoveFilterWhenIdle();
}

bool CSplashWnd::PreTranslateAppMessage(QEvent* pEvent) {
    const QEvent::Type eType = pEvent->type();
    if (s_pSplashWnd == nullptr) {
        if (!s_bSwallowClickRest)
            return false;
        if (IsPress(eType) || eType == QEvent::KeyPress) {
            s_bSwallowClickRest = false; // a new input: deliver it
            RemoveFilterWhenIdle();
            return false;
        }
        return eType == QEvent::MouseButtonRelease ||
               eType == QEvent::NonClientAreaMouseButtonRelease || eType == QEvent::ContextMenu;
    }
    switch (eType) {
    case QEvent::ShortcutOverride:
        // Claim the key so that no shortcut fires; its key press follows
        // and closes the window.
        pEvent->accept();
        return true;
    case QEvent::KeyPress:
        s_pSplashWnd->HideSplashScreen();
        return true;
    default:
        if (!IsPress(eType))
            return false;
        s_bSwallowClickRest = true;
        s_pSplashWnd->HideSplashScreen();
        return true;
    }
}
