/*
 * Sets up a pseudo-terminal in place of a serial port and feeds bytes into it. Create opens both
 * ends, sets them raw and can publish the device under a link; it has to succeed before the other
 * methods are of use. Write sends through the master end, while WasOpenedByMonitor and Unread
 * query the device end to learn what a program there has done.
 */
#include "tools/linesim/CPtyPort.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

CPtyPort::~CPtyPort() {
    // m_strLink is set only once Create has made the link, so a file it refused to replace is not
    // removed here.
    if (!m_strLink.empty()) {
        ::unlink(m_strLink.c_str());
    }
}

bool CPtyPort::Create(const std::string& strLink, std::string& strError) {
    m_master.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    const int nMaster = m_master.Get();
    char name[128] = {};
    if (nMaster < 0 || ::grantpt(nMaster) != 0 || ::unlockpt(nMaster) != 0 ||
        ::ptsname_r(nMaster, name, sizeof name) != 0) {
        strError = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    m_strDevice = name;
    // Holding this end open stops the terminal from hanging up when another program closes the
    // device, and the later queries go through it.
    m_device.Reset(::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    const int nDevice = m_device.Get();
    if (nDevice < 0) {
        strError = m_strDevice + ": " + std::strerror(errno);
        return false;
    }
    // Raw, so the simulator's own end neither echoes nor translates.
    termios2 tio{};
    ::ioctl(nDevice, TCGETS2, &tio);
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::ioctl(nDevice, TCSETS2, &tio);
    ::ioctl(nDevice, TCGETS2, &tio);
    // Read back after the change, so that later readings are compared with what the driver really
    // holds.
    m_nInitialIflag = tio.c_iflag;
    ::ioctl(nMaster, TCGETS2, &tio);
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    ::ioctl(nMaster, TCSETS2, &tio);

    if (!strLink.empty()) {
        struct stat st {};
        // lstat looks at the link itself, so a stale link whose target is gone is still found and
        // replaced.
        if (::lstat(strLink.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                strError = strLink + ": exists and is not a link; left alone";
                return false;
            }
            ::unlink(strLink.c_str());
        }
        if (::symlink(name, strLink.c_str()) != 0) {
            strError = strLink + ": " + std::strerror(errno);
            return false;
        }
        m_strLink = strLink;
    }
    return true;
}

bool CPtyPort::Write(const uint8_t* data, size_t size, bool bDropWhenFull) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_master.Get(), data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) {
                if (bDropWhenFull) {
                    // Reports success although the bytes from done onwards are dropped.
                    return true;
                }
                if (m_pStop != nullptr && *m_pStop) {
                    return false;
                }
                // Waits at most 100 ms at a time, so a stop flag is noticed even if nobody reads.
                pollfd pfd{m_master.Get(), POLLOUT, 0};
                ::poll(&pfd, 1, 100);
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool CPtyPort::WasOpenedByMonitor() {
    termios2 tio{};
    if (::ioctl(m_device.Get(), TCGETS2, &tio) != 0) {
        return false;
    }
    // A program that sets different input flags on the device gives itself away here; one that
    // leaves them alone goes unnoticed.
    return tio.c_iflag != m_nInitialIflag;
}

int CPtyPort::Unread() {
    int n = 0;
    // A failed query gives 0, the same as an empty input queue.
    if (::ioctl(m_device.Get(), FIONREAD, &n) != 0) {
        return 0;
    }
    return n;
}
