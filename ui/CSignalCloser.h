#pragma once
#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

// Ends the session the way the close box does when the desktop or a shell
// asks the program to quit (SIGTERM, SIGHUP, SIGINT): the main window is
// closed, so the ports close, the log writer finishes and the settings are
// saved. A signal handler may do almost nothing, so it only writes a byte
// into a socket pair; the notifier on the user-interface thread reads it and
// does the closing there.
//
// A signal ignored when the program started (nohup) stays ignored. One
// instance at a time; it restores the previous handlers when destroyed.
class CSignalCloser : public QObject {
    Q_OBJECT
  public:
    explicit CSignalCloser(QObject* pParent = nullptr);
    ~CSignalCloser() override;
    CSignalCloser(const CSignalCloser&) = delete;
    CSignalCloser& operator=(const CSignalCloser&) = delete;

    // False when the socket pair or a handler could not be set up; the
    // program then runs on, quitting the way the signal's default does.
    bool Install();

    // The window the signals close; it may go away at any time. A signal
    // that came while there was none closes it as soon as it is set.
    void SetWindow(QWidget* pWindow);

    // The signal number last received, 0 before any.
    int GetLastSignal() const { return m_nLastSignal; }

  private:
    void OnSignalByte();

    QPointer<QWidget> m_pWindow;
    QSocketNotifier* m_pNotifier = nullptr;
    int m_fds[2] = {-1, -1};
    int m_nLastSignal = 0;
    bool m_bInstalled = false;
};
