#pragma once
#include "platform/ThreadPriority.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sys/types.h>
#include <thread>

// The base of every thread that works off the user-interface thread. The
// owner creates it, calls Start and deletes it; deleting it stops the
// thread and waits for its body, so a body never outlives its object.
//
// A subclass's destructor must call StopAndWait first: the body runs the
// subclass's Run and uses its members, which are gone by the time this
// class's destructor runs.
class CWorkerThread {
  public:
    CWorkerThread() = default;
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts the body at this priority (best effort). From here on the
    // thread counts as running, so a delete right after Start waits for
    // Run. False when no thread could be made, or one was started already.
    bool Start(int nPriority);
    // Stores the priority and gives it to the running thread.
    void SetPriority(int nPriority);
    int GetPriority() const { return m_nPriority.load(); }
    // The kernel id of the running thread; 0 before it has started.
    pid_t GetThreadId() const { return m_nThreadId.load(); }
    // True while no body runs (before Start, after Run returned).
    bool IsDone() const;

  protected:
    // The thread body; reads m_bStop on every pass of its loop.
    virtual void Run() = 0;
    // Sets the stop flag, lets WakeForStop rouse the body, and waits until
    // the body has returned. Idempotent.
    void StopAndWait();
    // Called by StopAndWait after the flag is set: a subclass wakes its body
    // from whatever it idles in.
    virtual void WakeForStop() {}

    std::atomic<bool> m_bStop{false};

  private:
    void ThreadProc();

    std::atomic<int> m_nPriority{THREAD_PRIORITY_NORMAL};
    std::atomic<pid_t> m_nThreadId{0};
    // The done event: true while no body runs.
    mutable std::mutex m_mutexDone;
    std::condition_variable m_cvDone;
    bool m_bDone = true;
    std::thread m_thread;
};
