#include "ui/CSignalCloser.h"

#include <QApplication>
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

// The write end for the handler; -1 while no closer is installed.
volatile sig_atomic_t s_nWriteFd = -1;
struct sigaction s_previous[sizeof kSignals / sizeof kSignals[0]];

void OnSignal(int nSignal) {
    const int nSavedErrno = errno;
    const int fd = s_nWriteFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(nSignal);
        // A full socket already holds a byte that will close the window.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = nSavedErrno;
}

} // namespace

CSignalCloser::CSignalCloser(QObject* pParent) : QObject(pParent) {}

CSignalCloser::~CSignalCloser() {
    if (m_bInstalled) {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &s_previous[i], nullptr);
        s_nWriteFd = -1;
    }
    delete m_pNotifier;
    for (int fd : m_fds)
        if (fd >= 0)
            ::close(fd);
}

bool CSignalCloser::Install() {
    if (m_bInstalled)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds) != 0)
        return false;
    ::fcntl(m_fds[0], F_SETFL, ::fcntl(m_fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fds[1], F_SETFL, ::fcntl(m_fds[1], F_GETFL) | O_NONBLOCK);
    m_pNotifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CSignalCloser::OnSignalByte);

    s_nWriteFd = m_fds[0];
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        // A signal the program was started to ignore (nohup, a background
        // job of a script) stays ignored.
        if (::sigaction(kSignals[i], nullptr, &s_previous[i]) == 0 &&
            s_previous[i].sa_handler == SIG_IGN)
            continue;
        if (::sigaction(kSignals[i], &action, &s_previous[i]) != 0) {
            for (size_t j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &s_previous[j], nullptr);
            s_nWriteFd = -1;
            return false;
        }
    }
    m_bInstalled = true;
    return true;
}

void CSignalCloser::SetWindow(QWidget* pWindow) {
    m_pWindow = pWindow;
    if (m_nLastSignal != 0 && pWindow != nullptr)
        QMetaObject::invokeMethod(pWindow, &QWidget::close, Qt::QueuedConnection);
}

void CSignalCloser::OnSignalByte() {
    unsigned char bytes[64];
    ssize_t n;
    while ((n = ::read(m_fds[1], bytes, sizeof bytes)) > 0)
        m_nLastSignal = bytes[n - 1];
    // A modal box or dialog runs a loop of its own: it is closed first, and
    // the window closes once the program is back in its main loop, so no
    // handler goes on after the capture has shut down underneath it.
    bool bModal = false;
    while (QWidget* pModal = QApplication::activeModalWidget()) {
        if (!pModal->close())
            break;
        bModal = true;
    }
    QPointer<QWidget> pWindow = m_pWindow;
    if (pWindow == nullptr)
        return; // start-up still runs; SetWindow closes the window

    if (bModal)
        QTimer::singleShot(0, pWindow, [pWindow] { pWindow->close(); });
    else
        pWindow->close();
}
