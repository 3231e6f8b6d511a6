#include "serial/CWorkerThread.h"

#include <system_error>

CWorkerThread::~CWorkerThread() {
    StopAndWait();
}

bool CWorkerThread::Start(int nPriority) {
    m_nPriority = nPriority;
    {
        std::lock_guard lock(m_mutexDone);
        if (m_thread.joinable()) {
            return false;
        }
        // Cleared here, not in the thread, so that a destructor called right
        // after Start waits for the body.
        m_bDone = false;
    }
    try {
        m_thread = std::thread(&CWorkerThread::ThreadProc, this);
    } catch (const std::system_error&) {
        std::lock_guard lock(m_mutexDone);
        m_bDone = true;
        return false;
    }
    return true;
}

void CWorkerThread::ThreadProc() {
    m_nThreadId = CurrentThreadId();
    SetThreadPriorityLevel(m_nThreadId, m_nPriority);
    try {
        Run();
    } catch (...) {
        // An exception ends the thread like a normal return.
    }
    {
        std::lock_guard lock(m_mutexDone);
        m_bDone = true;
    }
    m_cvDone.notify_all();
}

void CWorkerThread::SetPriority(int nPriority) {
    m_nPriority = nPriority;
    const pid_t tid = m_nThreadId;
    if (tid != 0 && !IsDone()) {
        SetThreadPriorityLevel(tid, nPriority);
    }
}

bool CWorkerThread::IsDone() const {
    std::lock_guard lock(m_mutexDone);
    return m_bDone;
}

void CWorkerThread::StopAndWait() {
    m_bStop = true;
    WakeForStop();
    std::unique_lock lock(m_mutexDone);
    m_cvDone.wait(lock, [this] { return m_bDone; });
    if (m_thread.joinable()) {
        lock.unlock();
        // The body has returned; joining only collects the thread.
        if (m_thread.get_id() != std::this_thread::get_id()) {
            m_thread.join();
        } else {
            m_thread.detach();
        }
    }
}
