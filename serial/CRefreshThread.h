#pragma once
#include "serial/CWorkerOwner.h"
#include "serial/CWorkerThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// Feeds ranges of stored records to the owner, which shows them: in chunks
// of at most kChunk records, each sent with the owner's blocking send, the
// display lock held for the whole range. Idles between hand-overs.
//
// Hand-over (owner side): take the display lock without waiting (drop the
// request when it is busy), SetRange, Resume, release the lock. The thread
// wakes, waits for the lock and so starts only after the release, always
// with the new range. A range handed over while the thread idles or is about
// to idle is always carried out.
class CRefreshThread : public CWorkerThread {
  public:
    static constexpr int kChunk = 2049;

    explicit CRefreshThread(CWorkerOwner* pOwner);
    ~CRefreshThread() override;

    // The inclusive range of record indexes to feed next.
    void SetRange(int nFirst, int nLast);
    // Wakes the thread to feed the range.
    void Resume();

  protected:
    void Run() override;
    void WakeForStop() override;

    CWorkerOwner* const m_pOwner;
    std::atomic<int> m_nFirst{0};
    std::atomic<int> m_nLast{-1};

  private:
    std::mutex m_mutexIdle;
    std::condition_variable m_cvIdle;
    bool m_bPending = false; // a hand-over not yet carried out
};
