#include "ui/shell/CSignalCloser.h"

#include "ui/shell/ModalWindows.h"

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The socket pair: the handler writes into [0], the notifier reads [1].
int s_fds[2] = {-1, -1};
// The write end for the handler; -1 while the signals are not caught.
volatile sig_atomic_t s_nWriteFd = -1;
// The last signal that came, 0 before any.
volatile sig_atomic_t s_nSignal = 0;
bool s_bCaught = false;
struct sigaction s_previous[std::size(kSignals)];
bool s_bReplaced[std::size(kSignals)] = {};

void OnSignal(int nSignal) {
    const int nSavedErrno = errno;
    s_nSignal = nSignal;
    const int fd = s_nWriteFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(nSignal);
        // A full socket already holds a byte that will close the window.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = nSavedErrno;
}

void ReleaseSignals() {
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (s_bReplaced[i])
            ::sigaction(kSignals[i], &s_previous[i], nullptr);
        s_bReplaced[i] = false;
    }
    s_nWriteFd = -1;
    for (int& fd : s_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    s_nSignal = 0;
    s_bCaught = false;
}

} // namespace

bool CSignalCloser::CatchSignals() {
    if (s_bCaught)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_fds) != 0)
        return false;
    s_nSignal = 0;
    s_nWriteFd = s_fds[0];
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        // A signal the program was started to ignore (nohup, a background
        // job of a script) stays ignored.
        struct sigaction current = {};
        if (::sigaction(kSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(kSignals[i], &action, &s_previous[i]) != 0) {
            ReleaseSignals();
            return false;
        }
        s_bReplaced[i] = true;
    }
    s_bCaught = true;
    return true;
}

bool CSignalCloser::IsCloseRequested() {
    return s_nSignal != 0;
}

CSignalCloser::CSignalCloser(QObject* pParent) : QObject(pParent) {}

CSignalCloser::~CSignalCloser() {
    if (m_bFiltering)
        qApp->removeEventFilter(this);
    delete m_pNotifier;
    ReleaseSignals();
}

bool CSignalCloser::Install() {
    if (m_pNotifier != nullptr)
        return true;
    if (!CatchSignals())
        return false;
    m_pNotifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CSignalCloser::OnSignalByte);
    return true;
}

void CSignalCloser::SetWindow(QWidget* pWindow) {
    m_pWindow = pWindow;
    // The signal may have come while start-up ran without an event loop;
    // its byte is then still unread.
    if (IsCloseRequested())
        CloseWindow(true);
}

void CSignalCloser::OnSignalByte() {
    unsigned char bytes[64];
    ssize_t n;
    while ((n = ::read(s_fds[1], bytes, sizeof bytes)) > 0)
        m_nLastSignal = bytes[n - 1];
    if (!m_bFiltering) {
        qApp->installEventFilter(this);
        m_bFiltering = true;
    }
    // A modal box or dialog runs a loop of its own: it is closed first, and
    // the window closes once the program is back in its main loop, so no
    // handler goes on after the capture has shut down underneath it. While
    // start-up still runs there is no window yet; SetWindow closes it.
    CloseWindow(CloseModalWindows());
}

void CSignalCloser::CloseWindow(bool bQueued) {
    QPointer<QWidget> pWindow = m_pWindow;
    if (pWindow == nullptr)
        return;
    if (bQueued)
        QTimer::singleShot(0, pWindow, [pWindow] { pWindow->close(); });
    else
        pWindow->close();
}

bool CSignalCloser::eventFilter(QObject* pObject, QEvent* pEvent) {
    // After a signal no box may hold the program: one that shows now (the
    // second port's message after the first one's was closed, say) is
    // closed from inside its own loop, which has not started yet.
    if (pEvent->type() == QEvent::Show && pObject->isWidgetType()) {
        auto* pWidget = static_cast<QWidget*>(pObject);
        if (pWidget->isWindow() && pWidget->isModal())
            QTimer::singleShot(0, pWidget, [] { CloseModalWindows(); });
    }
    return QObject::eventFilter(pObject, pEvent);
}
