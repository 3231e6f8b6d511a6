#include "serial/ComPort.h"

#include "platform/CSerialDeviceMap.h"
#include "platform/Win1252.h"
#include "records/ValueCodes.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/ioctl.h>

static_assert(uint32_t{SERIAL_ERR_RXOVER} == uint32_t{CE_RXOVER} &&
                  uint32_t{SERIAL_ERR_OVERRUN} == uint32_t{CE_OVERRUN} &&
                  uint32_t{SERIAL_ERR_PARITY} == uint32_t{CE_RXPARITY} &&
                  uint32_t{SERIAL_ERR_FRAME} == uint32_t{CE_FRAME} &&
                  uint32_t{SERIAL_ERR_BREAK} == uint32_t{CE_BREAK},
              "the device layer's error word is the port's error word");

namespace {

// Recorded after a receive overflow, and for a failure inside Read.
constexpr uint32_t kErrorOverflowSeen = 1;
constexpr uint32_t kErrorInRead = 1064;

} // namespace

ComPort::~ComPort() {
    Close();
}

bool ComPort::FailWith(uint32_t error) {
    m_dwLastError = error;
    return false;
}

void ComPort::SplitSpec(const std::string& strSpec, std::string& strDevice, int& nPort,
                        std::string& strDefinition) {
    const size_t colon = strSpec.find(':');
    strDevice = "\\\\.\\" + strSpec.substr(0, colon);
    for (char& c : strDevice) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string params = colon == std::string::npos ? "" : strSpec.substr(colon + 1);

    // The number follows the prefix and the three letters COM.
    nPort = 0;
    for (size_t i = 7, digits = 0; i < strDevice.size() && digits < 9; ++i, ++digits) {
        if (strDevice[i] < '0' || strDevice[i] > '9') {
            break;
        }
        nPort = nPort * 10 + (strDevice[i] - '0');
    }
    if (nPort >= 1 && nPort <= 9) {
        strDevice = "COM" + std::to_string(nPort) + ":";
    }

    // baud,parity,data,stop: the last field takes the rest.
    std::string fields[4];
    size_t start = 0;
    for (int f = 0; f < 4 && start <= params.size(); ++f) {
        const size_t comma = f < 3 ? params.find(',', start) : std::string::npos;
        fields[f] =
            params.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    strDefinition =
        "baud=" + fields[0] + " parity=" + fields[1] + " data=" + fields[2] + " stop=" + fields[3];
}

bool ComPort::Open(const std::string& strSpec) {
    if (m_bOpen) {
        Close();
    }
    std::lock_guard lock(m_mutex);
    std::string device, definition;
    SplitSpec(strSpec, device, m_nPort, definition);
    {
        std::lock_guard info(m_mutexInfo);
        m_strDefinition = definition;
        m_strDevicePath = GetSerialDevicePath(m_nPort);
    }
    if (m_strDevicePath.empty()) {
        return FailWith(ENOENT); // no port number: no device by that name
    }
    return OpenLocked();
}

bool ComPort::Reopen() {
    std::lock_guard lock(m_mutex);
    CloseLocked();
    if (m_strDevicePath.empty()) {
        return FailWith(ENOENT);
    }
    return OpenLocked();
}

void ComPort::DropVanishedDevice() {
    std::lock_guard lock(m_mutex);
    if (m_bGone) {
        m_device.Close();
    }
}

bool ComPort::OpenLocked() {
    m_bGone = false;
    m_bFillDue = false;
    // The path is Windows-1252 like every setting; the file system's names
    // are UTF-8.
    if (!m_device.Open(Win1252ToUtf8(m_strDevicePath))) {
        return FailWith(static_cast<uint32_t>(m_device.GetLastError()));
    }
    SetTimeouts(nullptr);
    PurgeLocked(PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);

    SerialLineParams params;
    if (!m_device.GetLineParams(params)) {
        const uint32_t error = static_cast<uint32_t>(m_device.GetLastError());
        CloseLocked();
        return FailWith(error);
    }
    if (!ParseSerialDefinition(m_strDefinition, params)) {
        CloseLocked();
        return FailWith(EINVAL);
    }
    SerialLineParams held;
    if (!m_device.SetLineParams(params) || !m_device.GetLineParams(held)) {
        const uint32_t error = static_cast<uint32_t>(m_device.GetLastError());
        CloseLocked();
        return FailWith(error);
    }
    // A driver keeps what it cannot do without a word (a 16550 asked for
    // 250000 baud stays at its old rate): a line read at the wrong setting
    // gives nothing but garbage, so that is a failed open.
    if (CompareLineParams(params, held, m_device.IsPseudoTerminal()) != LineMismatchNone) {
        {
            std::lock_guard info(m_mutexInfo);
            m_lineWanted = params;
            m_lineHeld = held;
        }
        CloseLocked();
        return FailWith(ERROR_LINE_NOT_TAKEN);
    }
    if (m_device.IsHangUpPending()) {
        // Opened in the moment it goes away; it would only vanish again.
        CloseLocked();
        return FailWith(EIO);
    }
    // The queue size bounds one read from the driver. Half of it keeps what
    // the layer holds below the size, so a full queue means what it says.
    m_device.SetReadChunk(static_cast<size_t>(m_nInQueue > 0 ? m_nInQueue : 4096) / 2);
    SetModemLineLocked(TIOCM_DTR, true);
    SetFlowControl(1, m_nInQueue - 1, m_nInQueue - 1);
    m_bOpen = true;
    return true;
}

void ComPort::Close() {
    // Wake a reader blocked in WaitEvent first: it holds the lock while it
    // waits and lets go as soon as it wakes.
    m_bClosing = true;
    if (m_device.IsOpen()) {
        m_device.Cancel();
    }
    std::lock_guard lock(m_mutex);
    CloseLocked();
    m_bClosing = false;
}

void ComPort::CloseLocked() {
    if (m_device.IsOpen()) {
        if (!m_bGone) {
            ClearErrorsLocked();
            PurgeLocked(PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
            SetModemLineLocked(TIOCM_DTR, false);
        }
        m_device.Close();
    }
    m_bGone = false;
    m_bFillDue = false;
    m_bOpen = false;
}

void ComPort::ClearErrors() {
    std::lock_guard lock(m_mutex);
    ClearErrorsLocked();
}

void ComPort::ClearErrorsLocked() {
    if (!Usable()) {
        FailWith(ERROR_INVALID_HANDLE);
        return;
    }
    if (m_bFillDue && m_device.Queued() == 0) {
        m_bFillDue = false;
        if (!m_device.Fill()) {
            // The device is gone (unplugged, hung up): from now on the port
            // behaves as closed, without closing it under the other thread.
            FailWith(static_cast<uint32_t>(m_device.GetLastError()));
            m_bGone = true;
            m_dwErrors = 0;
            m_comStat = ComStat{};
            return;
        }
    }
    m_dwErrors = m_device.TakeErrors();
    m_comStat.cbInQue = static_cast<uint32_t>(m_device.Queued());
    m_comStat.cbOutQue = 0;
    // A framing error leaves the queue as it is: the bytes before it are
    // real data, and the event stands where the damaged character was.
    if (m_dwErrors & CE_RXOVER) {
        m_dwLastError = kErrorOverflowSeen;
    }
}

int ComPort::ErrorToCode() const {
    return ::ErrorToCode(m_dwErrors);
}

uint32_t ComPort::GetErrors() const {
    std::lock_guard lock(m_mutex);
    return m_dwErrors;
}

ComStat ComPort::GetComStat() const {
    std::lock_guard lock(m_mutex);
    return m_comStat;
}

std::string ComPort::GetDevicePath() const {
    std::lock_guard info(m_mutexInfo);
    return m_strDevicePath;
}

SerialLineParams ComPort::GetLineWanted() const {
    std::lock_guard info(m_mutexInfo);
    return m_lineWanted;
}

SerialLineParams ComPort::GetLineHeld() const {
    std::lock_guard info(m_mutexInfo);
    return m_lineHeld;
}

int ComPort::WaitEvent(uint32_t& mask, uint32_t timeoutMs) {
    std::lock_guard lock(m_mutex);
    if (!m_bOpen || !Usable()) {
        FailWith(ERROR_INVALID_HANDLE);
        return 0;
    }
    ClearErrorsLocked();
    if (m_dwErrors != 0) {
        return ErrorToCode();
    }
    if (m_comStat.cbInQue >= static_cast<uint32_t>(m_nInQueue)) {
        return VALUE_RX_OVERFLOW;
    }
    if (m_comStat.cbInQue > 0) {
        return 1;
    }
    if (!Usable()) {
        return 0;
    }
    mask = 0;
    if (m_bClosing) {
        return 0;
    }
    m_bWaiting = true;
    const CSerialDevice::EWait result = m_device.Wait(
        timeoutMs == INFINITE ? -1
                              : static_cast<int>(timeoutMs > 0x7FFFFFFF ? 0x7FFFFFFF : timeoutMs));
    m_bWaiting = false;
    switch (result) {
    case CSerialDevice::EWait::Ready:
        mask = EV_RXCHAR;
        m_bFillDue = true;
        return 1;
    case CSerialDevice::EWait::Failed:
        FailWith(static_cast<uint32_t>(m_device.GetLastError()));
        return 0;
    default:
        return 0;
    }
}

int ComPort::Read(void* pBuffer, int count, int& queued) {
    std::lock_guard lock(m_mutex);
    return ReadLocked(pBuffer, count, queued);
}

int ComPort::ReadLocked(void* pBuffer, int count, int& queued) {
    if (!Usable()) {
        FailWith(ERROR_INVALID_HANDLE);
        return 0;
    }
    try {
        ClearErrorsLocked();
        queued = static_cast<int>(m_comStat.cbInQue);
        if (m_dwErrors != 0) {
            const int32_t code = ErrorToCode();
            std::memcpy(pBuffer, &code, sizeof code);
            return -1;
        }
        if (queued >= m_nInQueue) {
            const int32_t code = VALUE_RX_OVERFLOW;
            std::memcpy(pBuffer, &code, sizeof code);
            return -1;
        }
        if (count <= 0 || queued < count) {
            return 0;
        }
        return static_cast<int>(
            m_device.ReadBytes(static_cast<uint8_t*>(pBuffer), static_cast<size_t>(count)));
    } catch (const std::bad_alloc&) {
        FailWith(kErrorInRead);
        return 0;
    }
}

int ComPort::ReadItems(int32_t* pWords, int nMax, int& queued) {
    std::lock_guard lock(m_mutex);
    int n = 0;
    while (n < nMax) {
        // A run of bytes below the full mark, with no driver read due: for
        // each of them a Read would find no error, see the queue at its
        // length then, and take the byte. That is done here in one go,
        // leaving the error word and queue status as the last Read would.
        const size_t nQueued = m_device.Queued();
        if (nQueued > 0 && m_nInQueue > 0 && nQueued < static_cast<size_t>(m_nInQueue) &&
            Usable()) {
            const size_t nRun = std::min(m_device.PlainRun(), static_cast<size_t>(nMax - n));
            if (nRun > 0) {
                m_device.TakePlainBytes(pWords + n, nRun);
                n += static_cast<int>(nRun);
                m_dwErrors = 0;
                m_comStat.cbInQue = static_cast<uint32_t>(nQueued - nRun + 1);
                m_comStat.cbOutQue = 0;
                queued = static_cast<int>(m_comStat.cbInQue);
                continue;
            }
        }
        // Anything else (an event at the head, a driver read due, the full
        // mark, a closed or vanished device) takes the one-item step.
        int32_t word = 0;
        if (ReadLocked(&word, 1, queued) == 0) {
            break;
        }
        pWords[n++] = word;
        if (queued <= 0) {
            break;
        }
    }
    return n;
}

bool ComPort::Purge(uint32_t flags) {
    std::lock_guard lock(m_mutex);
    return PurgeLocked(flags);
}

bool ComPort::PurgeLocked(uint32_t flags) {
    if (!Usable()) {
        return FailWith(ERROR_INVALID_HANDLE);
    }
    // Nothing is ever written, so aborting is the same as clearing.
    const bool input = (flags & (PURGE_RXCLEAR | PURGE_RXABORT)) != 0;
    const bool output = (flags & (PURGE_TXCLEAR | PURGE_TXABORT)) != 0;
    if (!m_device.Purge(input, output)) {
        return FailWith(static_cast<uint32_t>(m_device.GetLastError()));
    }
    return true;
}

bool ComPort::ClearBreak() {
    std::lock_guard lock(m_mutex);
    if (!Usable()) {
        return FailWith(ERROR_INVALID_HANDLE);
    }
    if (!m_device.SetBreak(false)) {
        return FailWith(static_cast<uint32_t>(m_device.GetLastError()));
    }
    return true;
}

bool ComPort::SetModemLineLocked(int nLine, bool bOn) {
    if (!Usable()) {
        return FailWith(ERROR_INVALID_HANDLE);
    }
    if (!m_device.SetModemLines(nLine, bOn)) {
        return FailWith(static_cast<uint32_t>(m_device.GetLastError()));
    }
    return true;
}

bool ComPort::SetDTR(bool bOn) {
    std::lock_guard lock(m_mutex);
    return SetModemLineLocked(TIOCM_DTR, bOn);
}

bool ComPort::SetRTS(bool bOn) {
    std::lock_guard lock(m_mutex);
    return SetModemLineLocked(TIOCM_RTS, bOn);
}

bool ComPort::SetTimeouts(const CommTimeouts* pTimeouts) {
    std::lock_guard lock(m_mutex);
    if (!Usable()) {
        return FailWith(ERROR_INVALID_HANDLE);
    }
    m_timeouts = pTimeouts ? *pTimeouts : CommTimeouts{0xFFFFFFFF, 0, 0, 0, 0};
    return true;
}

void ComPort::SetFlowControl(int flags, int xonLimit, int xoffLimit) {
    (void)xonLimit;
    (void)xoffLimit;
    if (flags == 0) {
        return;
    }
    std::lock_guard lock(m_mutex);
    SerialLineParams params;
    if (!Usable()) {
        FailWith(ERROR_INVALID_HANDLE);
        return;
    }
    // Handshakes only pace what a port sends, and the monitor sends nothing.
    // The line stays without them: the kernel's RTS/CTS handling would drive
    // RTS itself against the operator's choice, and XON/XOFF would swallow
    // those bytes from the captured data. Only a dead device is reported.
    if (!m_device.GetLineParams(params)) {
        FailWith(static_cast<uint32_t>(m_device.GetLastError()));
    }
}

void ComPort::SetInQueueSize(int n) {
    std::lock_guard lock(m_mutex);
    m_nInQueue = n;
}

bool ComPort::CancelWait() {
    if (!m_bWaiting || !m_device.IsOpen()) {
        return false;
    }
    return m_device.Cancel();
}
