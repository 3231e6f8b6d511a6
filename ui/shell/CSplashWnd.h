#pragma once
#include <QWidget>

class COemBitmap;
class QEvent;

// The splash window: the OEM picture, centred, for 750 ms while the main
// window is being created. The first key press or mouse click anywhere in
// the application closes it early, and that key press or click does nothing
// else. There is at most one splash window at a time.
class CSplashWnd : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kShowMilliseconds = 750;

    ~CSplashWnd() override;

    // Whether ShowSplashScreen may create a window at all (the command line
    // decides it); off until enabled.
    static void EnableSplashScreen(bool bEnable);
    // Creates and shows the splash window, sized as the bitmap's header
    // says, unless it is disabled or one exists already. pParent owns it
    // and is repainted when it goes; it may be null.
    static void ShowSplashScreen(QWidget* pParent, const COemBitmap& bitmap);
    // Offered every event of the application first: true when the event
    // closed the splash window (or belongs to the click that did) and must
    // not be delivered.
    static bool PreTranslateAppMessage(QEvent* pEvent);
    // The splash window while it is up, else null.
    static CSplashWnd* GetSplashWnd() { return s_pSplashWnd; }

    // Closes the splash window and repaints its owner.
    void HideSplashScreen();

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    CSplashWnd(QWidget* pParent, const COemBitmap& bitmap);
    void OnCreate();

    const COemBitmap& m_bitmap;

    static bool s_bShowSplashWnd;
    static CSplashWnd* s_pSplashWnd;
};
