#include "serial/CRefreshThread.h"

#include <algorithm>
#include <chrono>

CRefreshThread::CRefreshThread(CWorkerOwner* pOwner) : m_pOwner(pOwner) {}

CRefreshThread::~CRefreshThread() {
    StopAndWait();
}

void CRefreshThread::SetRange(int nFirst, int nLast) {
    m_nFirst = nFirst;
    m_nLast = nLast;
}

void CRefreshThread::Resume() {
    {
        std::lock_guard lock(m_mutexIdle);
        m_bPending = true;
    }
    m_cvIdle.notify_all();
}

void CRefreshThread::WakeForStop() {
    { std::lock_guard lock(m_mutexIdle); }
    m_cvIdle.notify_all();
}

void CRefreshThread::Run() {
    using namespace std::chrono_literals;
    std::timed_mutex& display = m_pOwner->GetDisplayLock();
    while (!m_bStop) {
        {
            std::unique_lock lock(m_mutexIdle);
            m_cvIdle.wait(lock, [this] { return m_bStop.load() || m_bPending; });
            if (m_bStop) {
                break;
            }
        }
        // The hand-over still holds the lock until it has set the range.
        if (!display.try_lock_for(10ms)) {
            continue; // still pending: try again
        }
        {
            std::lock_guard lock(m_mutexIdle);
            m_bPending = false;
        }
        int64_t j = m_nFirst;
        while (j <= m_nLast) {
            if (m_bStop) {
                display.unlock();
                return;
            }
            const int64_t i = std::min<int64_t>(j + kChunk - 1, m_nLast);
            m_pOwner->SendShowRecords(static_cast<int>(j), static_cast<int>(i));
            j = i + 1;
        }
        display.unlock();
    }
}
