/*
 * Runs one serial line through a non-blocking descriptor and queues its input as bytes and line
 * events in order of arrival. Wait reports that something is there, Fill reads it once and lets
 * the decoder append items to m_items, and TakeErrors, PlainRun, TakePlainBytes and ReadBytes work
 * at m_nHead. m_nEvents counts the events still queued and must change with the queue. An eventfd
 * lets Cancel end a Wait. Failing calls leave their errno in m_nLastError.
 */
#include "platform/CSerialDevice.h"

#include "platform/UniqueFd.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// What a device without the feature answers to its ioctl.
bool IsNotSupported(int err) {
    // Open, SetBreak and SetModemLines count either answer as success, so a line without the
    // feature remains usable.
    return err == ENOTTY || err == EINVAL;
}

// The line's current settings; errno tells why not.
bool ReadTermios(int fd, struct termios2& tio) {
    if (fd < 0) {
        // No system call was made, so errno is set by hand for the caller's Fail to pick up.
        errno = EBADF;
        return false;
    }
    return ::ioctl(fd, TCGETS2, &tio) == 0;
}

// Unix98 pseudo-terminal slaves (majors 136 to 143) and the old BSD ones
// (major 3).
bool IsPseudoTerminalFd(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        return false;
    }
    const unsigned nMajor = major(st.st_rdev);
    return (nMajor >= 136 && nMajor <= 143) || nMajor == 3;
}

} // namespace

CSerialDevice::~CSerialDevice() {
    Close();
}

bool CSerialDevice::Fail() {
    // Has to run directly after the failing call, before anything else can change errno.
    m_nLastError = errno;
    return false;
}

bool CSerialDevice::Open(const std::string& strPath) {
    Close();
    // O_NOCTTY keeps the line from becoming the process's controlling terminal. O_NONBLOCK keeps
    // open from waiting for a carrier and lets Fill return when no data is there.
    UniqueFd fd(::open(strPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsValid()) {
        return Fail();
    }
    struct termios2 tio {};
    // Serves as the test for a terminal: a regular file fails here with ENOTTY. The settings
    // themselves are not used.
    if (::ioctl(fd.Get(), TCGETS2, &tio) != 0) {
        return Fail();
    }
    // The lock keeps out programs that also use flock; TIOCEXCL below makes later opens fail,
    // except for privileged processes. A held lock is reported as EBUSY, the error such a refused
    // open gives.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            errno = EBUSY;
        }
        return Fail();
    }
    if (::ioctl(fd.Get(), TIOCEXCL) != 0 && !IsNotSupported(errno)) {
        return Fail();
    }
    UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake.IsValid()) {
        return Fail();
    }
    // The members take over the descriptors only after each step has succeeded, so a failed Open
    // leaves the device closed.
    m_nFd = fd.Release();
    m_nWakeFd = wake.Release();
    m_bHungUp = false;
    m_bPollHangUp = false;
    m_bPseudoTerminal = IsPseudoTerminalFd(m_nFd);
    m_items.clear();
    m_nHead = 0;
    m_nEvents = 0;
    m_decoder.Reset();
    // The present counts become the baseline, so errors from before Open label no mark. False
    // means a driver without counters, and Fill then decodes without them.
    m_bHaveCounts = ReadCounts(m_counts);
    return true;
}

void CSerialDevice::Close() {
    // The exclusive flag belongs to the terminal and not to this descriptor, so it is taken back
    // before closing.
    if (m_nFd >= 0) {
        ::ioctl(m_nFd, TIOCNXCL);
        ::close(m_nFd); // also drops the advisory lock
        m_nFd = -1;
    }
    if (m_nWakeFd >= 0) {
        ::close(m_nWakeFd);
        m_nWakeFd = -1;
    }
    m_items.clear();
    m_nHead = 0;
    m_nEvents = 0;
    m_decoder.Reset();
}

bool CSerialDevice::GetLineParams(SerialLineParams& params) {
    struct termios2 tio {};
    if (!ReadTermios(m_nFd, tio)) {
        return Fail();
    }
    params = LineParamsFromTermios(tio);
    return true;
}

bool CSerialDevice::SetLineParams(const SerialLineParams& params) {
    struct termios2 tio {};
    if (!ReadTermios(m_nFd, tio)) {
        return Fail();
    }
    // Starting from the settings just read keeps those that ApplyLineParams does not touch.
    // TCSETS2 applies the result at once, without waiting for pending output.
    ApplyLineParams(tio, params);
    if (::ioctl(m_nFd, TCSETS2, &tio) != 0) {
        return Fail();
    }
    return true;
}

void CSerialDevice::SetReadChunk(size_t nBytes) {
    // 10 becomes 64, while 4096 stays. The new size counts from the next Fill.
    m_nReadChunk = nBytes < 64 ? 64 : nBytes;
}

bool CSerialDevice::Purge(bool bInput, bool bOutput) {
    if (m_nFd < 0) {
        errno = EBADF;
        return Fail();
    }
    if (!bInput && !bOutput) {
        return true;
    }
    // Input waits in two places, this queue and the kernel, and both must go. The decoder is reset
    // too, or a mark cut in half would swallow the first byte after the purge.
    if (bInput) {
        m_items.clear();
        m_nHead = 0;
        m_nEvents = 0;
        m_decoder.Reset();
    }
    const int what = bInput && bOutput ? TCIOFLUSH : (bInput ? TCIFLUSH : TCOFLUSH);
    if (::ioctl(m_nFd, TCFLSH, what) != 0) {
        return Fail();
    }
    if (bInput && m_bHaveCounts) {
        // Counts of what was just discarded must not label later marks.
        ReadCounts(m_counts);
    }
    return true;
}

bool CSerialDevice::SetBreak(bool bOn) {
    if (m_nFd < 0) {
        errno = EBADF;
        return Fail();
    }
    // The break condition lasts until a call with false ends it.
    if (::ioctl(m_nFd, bOn ? TIOCSBRK : TIOCCBRK) != 0 && !IsNotSupported(errno)) {
        return Fail();
    }
    return true;
}

bool CSerialDevice::SetModemLines(int nLines, bool bOn) {
    if (m_nFd < 0) {
        errno = EBADF;
        return Fail();
    }
    // nLines is a mask of TIOCM_ bits; lines not in it keep their state.
    if (::ioctl(m_nFd, bOn ? TIOCMBIS : TIOCMBIC, &nLines) != 0 && !IsNotSupported(errno)) {
        return Fail();
    }
    return true;
}

CSerialDevice::EWait CSerialDevice::Wait(int timeoutMs) {
    if (m_nFd < 0) {
        errno = EBADF;
        Fail();
        return EWait::Failed;
    }
    pollfd fds[2] = {{m_nFd, POLLIN, 0}, {m_nWakeFd, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail();
            return EWait::Failed;
        }
        if (n == 0) {
            return EWait::Timeout;
        }
        break;
    }
    // A cancel is looked at first and wins over waiting data, which stays in the kernel for the
    // next Wait. The read sets the eventfd's counter back to zero, so several Cancel calls before
    // it end only one Wait.
    if (fds[1].revents & POLLIN) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t r = ::read(m_nWakeFd, &count, sizeof count);
        return EWait::Cancelled;
    }
    if (fds[0].revents & POLLNVAL) {
        errno = EBADF;
        Fail();
        return EWait::Failed;
    }
    // A hang-up still counts as Ready, so that Fill can fetch the remaining bytes; the flag tells
    // Fill how to take a read of zero bytes.
    m_bPollHangUp = (fds[0].revents & (POLLHUP | POLLERR)) != 0;
    return EWait::Ready;
}

bool CSerialDevice::IsHangUpPending() const {
    if (m_nFd < 0) {
        return false;
    }
    // A timeout of zero only looks and consumes nothing. poll reports the three tested conditions
    // although only POLLIN is asked for.
    pollfd pfd{m_nFd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool CSerialDevice::Cancel() {
    if (m_nWakeFd < 0) {
        errno = EBADF;
        return Fail();
    }
    const uint64_t one = 1;
    // The count stays in the eventfd, so with no Wait running the next one returns Cancelled.
    if (::write(m_nWakeFd, &one, sizeof one) != sizeof one) {
        return Fail();
    }
    return true;
}

bool CSerialDevice::ReadCounts(SerialErrorCounts& counts) {
    serial_icounter_struct ic{};
    if (::ioctl(m_nFd, TIOCGICOUNT, &ic) != 0) {
        return false;
    }
    // Unsigned values let Increase subtract correctly across a wrap: from 4294967295 to 1 is a
    // rise of 2.
    counts.nBreak = static_cast<uint32_t>(ic.brk);
    counts.nFrame = static_cast<uint32_t>(ic.frame);
    counts.nParity = static_cast<uint32_t>(ic.parity);
    counts.nOverrun = static_cast<uint32_t>(ic.overrun);
    counts.nBufOverrun = static_cast<uint32_t>(ic.buf_overrun);
    return true;
}

bool CSerialDevice::Fill() {
    if (m_nFd < 0) {
        errno = EBADF;
        return Fail();
    }
    // Used items are dropped only once all are taken; otherwise new items are appended behind
    // those still waiting.
    if (m_nHead == m_items.size()) {
        m_items.clear();
        m_nHead = 0;
        m_nEvents = 0;
    }
    m_raw.resize(m_nReadChunk);
    ssize_t n;
    do {
        n = ::read(m_nFd, m_raw.data(), m_raw.size());
    } while (n < 0 && errno == EINTR);
    if (n == 0 && m_bPollHangUp) {
        // A hung-up terminal reads as end of file: the device is gone.
        errno = EIO;
        n = -1;
    }
    m_bPollHangUp = false;
    if (n < 0) {
        if (errno == EAGAIN) {
            // No data is no error here. Decoding goes on with zero bytes, so a counted overrun
            // still becomes an event.
            n = 0;
        } else {
            if (errno == EIO) {
                m_bHungUp = true;
            }
            return Fail();
        }
    }
    // The counters are read after the data: a count never comes later than
    // its mark, so marks are never left without their count.
    SerialErrorCounts now;
    // If the counters cannot be read this time, m_counts stays as it is and the rise shows up at
    // the next successful reading.
    if (m_bHaveCounts && ReadCounts(now)) {
        const SerialErrorCounts rise = CSerialDecoder::Increase(m_counts, now);
        m_counts = now;
        m_nEvents += m_decoder.Decode(m_raw.data(), static_cast<size_t>(n), &rise, m_items);
    } else {
        m_nEvents += m_decoder.Decode(m_raw.data(), static_cast<size_t>(n), nullptr, m_items);
    }
    return true;
}

uint32_t CSerialDevice::TakeErrors() {
    // Only an event at the head is taken, one per call. 0 also means that bytes come first and
    // have to be read before the next event.
    if (m_nHead < m_items.size() && CSerialDecoder::IsEvent(m_items[m_nHead])) {
        --m_nEvents;
        return CSerialDecoder::EventBits(m_items[m_nHead++]);
    }
    return 0;
}

size_t CSerialDevice::PlainRun() const {
    // Without queued events the rest is one run and needs no scan. Otherwise byte, byte, event,
    // byte gives 2.
    if (m_nEvents == 0) {
        return m_items.size() - m_nHead;
    }
    size_t i = m_nHead;
    while (i < m_items.size() && !CSerialDecoder::IsEvent(m_items[i])) {
        ++i;
    }
    return i - m_nHead;
}

void CSerialDevice::TakePlainBytes(int32_t* pWords, size_t nCount) {
    // A byte item is its own word: 0..255 reads the same signed.
    if (nCount > 0) {
        // nCount must not exceed PlainRun(); it is not checked here, and an event inside the range
        // would be copied as data while m_nEvents still counted it.
        std::memcpy(pWords, m_items.data() + m_nHead, nCount * sizeof(uint32_t));
    }
    m_nHead += nCount;
}

size_t CSerialDevice::ReadBytes(uint8_t* pBuffer, size_t nCount) {
    size_t n = 0;
    // Stops in front of an event so errors keep their place among the bytes. With two bytes, an
    // event and a third byte queued, this returns 2, and the third comes only after TakeErrors.
    while (n < nCount && m_nHead < m_items.size() && !CSerialDecoder::IsEvent(m_items[m_nHead])) {
        pBuffer[n++] = static_cast<uint8_t>(m_items[m_nHead++]);
    }
    return n;
}
