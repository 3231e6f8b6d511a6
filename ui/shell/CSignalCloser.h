#pragma once
#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

// Ends the session the way the close box does when the desktop or a shell
// asks the program to quit (SIGTERM, SIGHUP, SIGINT): the main window is
// closed, so the ports close, the log writer finishes and the settings are
// saved. A signal handler may do almost nothing, so it only notes the signal
// and writes a byte into a socket pair; the notifier on the user-interface
// thread reads it and does the closing there.
//
// Once a signal has come, start-up goes no further than it must (see
// IsCloseRequested), every modal box open is closed and every one that opens
// afterwards is closed as soon as it shows, so no box can hold the program.
//
// A signal ignored when the program started (nohup) stays ignored. One
// instance at a time; it restores the previous handlers when destroyed.
class CSignalCloser : public QObject {
    Q_OBJECT
  public:
    // Catches the signals from now on, before there is any Qt: one that comes
    // while the application object is still being made waits in the socket
    // pair. False when the socket pair or a handler could not be set up; the
    // program then quits the way the signal's default does.
    static bool CatchSignals();
    // True from the moment a signal's handler ran, also while start-up runs
    // without an event loop to deliver it.
    static bool IsCloseRequested();

    explicit CSignalCloser(QObject* pParent = nullptr);
    ~CSignalCloser() override;
    CSignalCloser(const CSignalCloser&) = delete;
    CSignalCloser& operator=(const CSignalCloser&) = delete;

    // CatchSignals if that has not been done, then listens for the signals
    // on the user-interface thread; needs the application object.
    bool Install();

    // The window the signals close; it may go away at any time. A signal
    // that came while there was none closes it as soon as it is set.
    void SetWindow(QWidget* pWindow);

    // The signal number last received, 0 before any.
    int GetLastSignal() const { return m_nLastSignal; }

  protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

  private:
    void OnSignalByte();
    void CloseWindow(bool bQueued);

    QPointer<QWidget> m_pWindow;
    QSocketNotifier* m_pNotifier = nullptr;
    int m_nLastSignal = 0;
    bool m_bFiltering = false;
};
