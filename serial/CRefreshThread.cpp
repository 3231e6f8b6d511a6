#include "serial/CRefreshThread.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// try_lock_for, built from try_lock: the timed wait of the C library
// (pthread_mutex_clocklock) is invisible to the thread checker, which then
// takes the later unlock for a fault. Polling every half millisecond costs
// nothing that matters here.
bool TryLockFor(std::timed_mutex& mutex, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (mutex.try_lock()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

} // namespace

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
        if (!TryLockFor(display, 10ms)) {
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
