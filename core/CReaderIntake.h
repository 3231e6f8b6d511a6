#pragma once
#include "core/CCaptureHost.h"
#include "records/ReceivedChar.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

// Reader items on their way to the user-interface thread. The readers append
// under the lock; one posted task moves them into the intake queue, which is
// taken in strictly in order, also from a nested message loop that lands in
// the task again.
class CReaderIntake {
  public:
    // Items waiting for the user-interface thread before further ones are
    // lost, like a full window message queue.
    static constexpr size_t kLimit = 4 * 1024 * 1024;

    // drainTask is what gets posted to the host's user-interface thread when
    // items wait and none is posted yet; it is to call Drain.
    CReaderIntake(CCaptureHost& host, std::function<void()> drainTask, size_t nLimit = kLimit);
    CReaderIntake(const CReaderIntake&) = delete;
    CReaderIntake& operator=(const CReaderIntake&) = delete;

    // Any thread: appends a reader's burst in arrival order. Returns false,
    // the items being lost, once closed, when they would lift the waiting
    // items over the limit (burst is then left as it was), or when the task
    // cannot be posted.
    bool Post(std::vector<ReceivedChar>&& burst);

    // User-interface thread: takes in every item posted so far, one by one
    // through takeIn. When takeIn runs a nested message loop that drains
    // again, that drain goes on with the same queue, so the order holds.
    template <class TakeIn> void Drain(TakeIn&& takeIn) {
        Collect();
        while (m_nIntakePos < m_intake.size()) {
            const ReceivedChar item = m_intake[m_nIntakePos++];
            takeIn(item);
        }
        m_intake.clear();
        m_nIntakePos = 0;
    }

    // User-interface thread: discards what waits; a drain further up the
    // stack ends with the item it is at.
    void Drop();
    // Any thread: every later Post fails.
    void Close();

  private:
    // Moves the posted items behind those still being taken in.
    void Collect();

    CCaptureHost& m_host;
    const std::function<void()> m_drainTask;
    const size_t m_nLimit;

    std::mutex m_mutex;
    std::vector<ReceivedChar> m_incoming; // posted, under m_mutex
    bool m_bDrainPosted = false;
    bool m_bClosed = false;
    // User-interface thread only: being taken in, from m_nIntakePos on.
    std::vector<ReceivedChar> m_intake;
    size_t m_nIntakePos = 0;
};
