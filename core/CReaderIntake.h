#pragma once
#include "core/CCaptureHost.h"
#include "records/ReceivedChar.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Reader items on their way to the user-interface thread. The readers append
// under the lock; one posted task moves them into the intake queue, which is
// taken in strictly in order, also from a nested message loop that lands in
// the task again.
//
// The items waiting are bounded. A reader whose burst does not fit waits for
// the user-interface thread to make room, so a busy window slows the sender
// (a pseudo-terminal's writer waits; a real line's driver buffers and then
// reports its own overrun) instead of losing data. A reader waits at most
// the wait bound, so no timestamp is late by more than that: beyond it the
// burst is lost, and one overflow item (VALUE_RX_OVERFLOW, the burst's port
// and timestamp) stands at its place in the stream. Each further burst of
// that port waits again, and is lost behind the same item, until the
// user-interface thread has taken items in again. A reader that kept on
// reading and dropping instead would keep its timestamps fresher, but at
// real-time priority it also keeps a starved user-interface thread from
// running, and loses far more. An I/O-error item that ends a lost burst is
// kept, behind the mark.
class CReaderIntake {
  public:
    // Items waiting for the user-interface thread: 16 MiB of items, about
    // 0.4 s of two ports at 1.2 MB/s each.
    static constexpr size_t kLimit = 1024 * 1024;
    // The longest a reader waits for room before its burst is lost.
    static constexpr std::chrono::milliseconds kWait{250};
    // Port numbers are 8 bits; each may have one overflow item beyond the
    // limit.
    static constexpr size_t kPorts = 256;

    // drainTask is what gets posted to the host's user-interface thread when
    // items wait and none is posted yet; it is to call Drain.
    CReaderIntake(CCaptureHost& host, std::function<void()> drainTask, size_t nLimit = kLimit,
                  std::chrono::milliseconds wait = kWait);
    CReaderIntake(const CReaderIntake&) = delete;
    CReaderIntake& operator=(const CReaderIntake&) = delete;

    // Any thread but the user-interface thread: appends a reader's burst in
    // arrival order, waiting for room as described above. Returns true when
    // the burst was taken; false when it was lost: behind an overflow item,
    // or, with no trace, once closed or when the task cannot be posted. The
    // burst itself is left as it was.
    bool Post(std::vector<ReceivedChar>&& burst);

    // User-interface thread: takes in every item posted so far, one by one
    // through takeIn. When takeIn runs a nested message loop that drains
    // again, that drain goes on with the same queue, so the order holds.
    // Room is given back as items are taken in, not only at the end.
    template <class TakeIn> void Drain(TakeIn&& takeIn) {
        Collect();
        size_t nTaken = 0;
        while (m_nIntakePos < m_intake.size()) {
            const ReceivedChar item = m_intake[m_nIntakePos++];
            if (++nTaken == kRoomChunk) {
                GiveRoom(nTaken);
                nTaken = 0;
            }
            takeIn(item);
        }
        m_intake.clear();
        m_nIntakePos = 0;
        GiveRoom(nTaken);
    }

    // User-interface thread: discards what waits; a drain further up the
    // stack ends with the item it is at.
    void Drop();
    // Any thread: every later Post fails, and a waiting one gives up.
    void Close();
    // Any thread: while released, a reader never waits: its burst is taken
    // beyond the limit. Closing the ports releases the intake once the
    // readers have stopped reading, so a reader that waits for the
    // user-interface thread, which is joining it, comes free, and the one
    // burst each may still hold is not lost.
    void SetReleased(bool bReleased);

    // User-interface thread: the bound and the wait, for tests and
    // benchmarks; a reader waiting already waits as long as the new bound
    // says.
    void SetLimits(size_t nLimit, std::chrono::milliseconds wait);

    // Any thread: items of port nPort lost behind overflow items since the
    // run began.
    int64_t GetLost(uint8_t nPort) const;
    // Any thread: a capture run begins: no count lost yet, and the next lost
    // burst gets an overflow item of its own, never one of the run before.
    void BeginRun();

  private:
    // Items taken in between two hand-backs of room to waiting readers.
    static constexpr size_t kRoomChunk = 4096;

    // Moves the posted items behind those still being taken in.
    void Collect();
    // nCount items have been taken in: readers waiting for room may go on.
    void GiveRoom(size_t nCount);
    // Appends items and posts the drain task when none is posted; false
    // (nothing appended) when it cannot be posted.
    bool AppendLocked(const ReceivedChar* pItems, size_t nCount);
    void ReserveLocked();

    CCaptureHost& m_host;
    const std::function<void()> m_drainTask;
    size_t m_nLimit;
    std::chrono::milliseconds m_wait;

    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::vector<ReceivedChar> m_incoming; // posted, under m_mutex
    // Posted and not yet taken in (the waiting part of m_incoming and of
    // m_intake), overflow items included, under m_mutex.
    size_t m_nWaiting = 0;
    bool m_bDrainPosted = false;
    bool m_bClosed = false;
    bool m_bReleased = false;
    // Per port, under m_mutex: its last item posted is an overflow item, so
    // a further lost burst is behind it too; it lost a burst since items
    // were last taken in; and its items lost so far.
    std::array<bool, kPorts> m_bMarked{};
    std::array<bool, kPorts> m_bLostSinceRoom{};
    std::array<int64_t, kPorts> m_llLost{};
    // User-interface thread only: being taken in, from m_nIntakePos on.
    std::vector<ReceivedChar> m_intake;
    size_t m_nIntakePos = 0;
};
