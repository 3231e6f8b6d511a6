#include "serial/ComReaderThread.h"

#include "records/ValueCodes.h"

#include <chrono>

ComReaderThread::ComReaderThread(CWorkerOwner* pOwner) : m_pOwner(pOwner) {}

ComReaderThread::~ComReaderThread() {
    ClosePort();
    StopAndWait();
}

bool ComReaderThread::OpenPort(int nPortNumber, const std::string& strParams, bool bDTR,
                               bool bRTS) {
    {
        std::lock_guard lock(m_mutexIdle);
        m_nPortNumber = nPortNumber;
        m_bDTR = bDTR;
        m_bRTS = bRTS;
        m_port.SetInQueueSize(kInQueueSize);
        if (!m_port.Open("COM" + std::to_string(nPortNumber) + ":" + strParams) ||
            !ReopenLocked()) {
            return false;
        }
        m_bActive = true;
    }
    m_cvIdle.notify_all();
    return true;
}

bool ComReaderThread::ReopenLocked() {
    if (!m_port.IsOpen() && !m_port.Reopen()) {
        return false;
    }
    if (!m_port.SetDTR(m_bDTR) || !m_port.SetRTS(m_bRTS)) {
        m_port.Close();
        return false;
    }
    m_port.ClearErrors();
    m_port.ClearBreak();
    return true;
}

void ComReaderThread::ClosePort() {
    {
        std::lock_guard lock(m_mutexIdle);
        m_bActive = false;
    }
    m_cvIdle.notify_all(); // a reader waiting for its device gives up
    m_port.Close();
}

void ComReaderThread::WakeForStop() {
    { std::lock_guard lock(m_mutexIdle); }
    m_cvIdle.notify_all();
}

void ComReaderThread::Idle() {
    std::unique_lock lock(m_mutexIdle);
    m_cvIdle.wait(lock, [this] { return m_bStop.load() || (m_bActive && m_port.IsOpen()); });
}

void ComReaderThread::AwaitDevice() {
    std::unique_lock lock(m_mutexIdle);
    if (m_bActive) {
        m_port.DropVanishedDevice();
    }
    const auto interval = std::chrono::milliseconds(kReopenIntervalMs);
    // The flag is tested under the lock ClosePort clears it with, and the
    // reopen follows under the same hold: a closed port is never reopened.
    while (!m_cvIdle.wait_for(lock, interval, [this] {
        return m_bStop.load() || !m_bActive.load() || m_port.IsOpen();
    })) {
        if (ReopenLocked()) {
            return;
        }
    }
}

void ComReaderThread::Run() {
    // All three live as long as the thread: a wake-up allocates nothing once
    // the burst has grown to the largest one seen.
    std::vector<ReceivedChar> burst;
    std::vector<int32_t> words(kWordsPerRead);
    std::vector<ReceivedChar> items(kWordsPerRead);
    while (!m_bStop) {
        if (!m_bActive || !m_port.IsOpen()) {
            if (m_bActive && m_port.IsGone()) {
                AwaitDevice();
            } else {
                // Not opened yet, or being closed.
                Idle();
            }
            continue;
        }
        const uint8_t port = static_cast<uint8_t>(m_nPortNumber.load());
        uint32_t mask = kEventMask;
        const int result = m_port.WaitEvent(mask, ComPort::INFINITE);
        if (result == 0) {
            // Nothing, a failure, or woken by Close; or the device went away
            // before anything could be read.
            if (m_port.IsGone()) {
                burst.push_back(ReceivedChar{port, VALUE_IO_ERROR, m_pOwner->GetTimeStamp()});
                m_pOwner->PostReceivedChars(std::move(burst));
                burst.clear();
            }
            continue;
        }
        const int64_t timestamp = m_pOwner->GetTimeStamp();
        burst.clear();
        if (result != 1) {
            // A line event the wait found before waiting: it stands in the
            // stream like any other, so it is handed on, not dropped.
            burst.push_back(ReceivedChar{port, result, timestamp});
        } else {
            // Item by item as Read gives them, until an item leaves nothing
            // queued or there is none. After an overflow (VALUE_RX_OVERFLOW)
            // the reader goes on: what follows is still real data.
            int queued = 0;
            for (;;) {
                const int n = m_port.ReadItems(words.data(), kWordsPerRead, queued);
                // Built in place and appended in one go: no capacity test
                // per item.
                for (int i = 0; i < n; ++i) {
                    items[static_cast<size_t>(i)] =
                        ReceivedChar{port, words[static_cast<size_t>(i)], timestamp};
                }
                burst.insert(burst.end(), items.begin(), items.begin() + n);
                if (n < kWordsPerRead || queued <= 0 || burst.size() >= kMaxItemsPerPost) {
                    break;
                }
            }
        }
        if (m_port.IsGone()) {
            // The wake-up that found the device gone: one I/O-error item
            // after what it still brought, at that moment.
            burst.push_back(ReceivedChar{port, VALUE_IO_ERROR, timestamp});
        }
        if (!burst.empty()) {
            // The owner may wait here while its queue is full; a burst it
            // could not take is lost with a trace or, once it closes, none.
            // The owner may leave spare storage in the vector: cleared and
            // reused.
            m_pOwner->PostReceivedChars(std::move(burst));
            burst.clear();
        }
    }
}
