#include "core/CReaderIntake.h"

#include "records/ValueCodes.h"

#include <utility>

CReaderIntake::CReaderIntake(CCaptureHost& host, std::function<void()> drainTask, size_t nLimit,
                             std::chrono::milliseconds wait)
    : m_host(host), m_drainTask(std::move(drainTask)), m_nLimit(nLimit), m_wait(wait) {
    std::lock_guard lock(m_mutex);
    ReserveLocked();
}

void CReaderIntake::ReserveLocked() {
    // Both queues hold at most the limit and one overflow item per port, so
    // neither grows after this: the intake's memory is bounded from the
    // start, and pages are only touched as items come.
    m_incoming.reserve(m_nLimit + kPorts);
    m_intake.reserve(m_nLimit + kPorts);
}

void CReaderIntake::SetLimits(size_t nLimit, std::chrono::milliseconds wait) {
    {
        std::lock_guard lock(m_mutex);
        m_nLimit = nLimit;
        m_wait = wait;
        ReserveLocked();
    }
    m_room.notify_all();
}

bool CReaderIntake::Post(std::vector<ReceivedChar>&& burst) {
    if (burst.empty())
        return true;
    const size_t nCount = burst.size();
    const uint8_t nPort = burst.front().port;
    std::unique_lock lock(m_mutex);
    // An empty queue takes any burst, so one larger than the limit is not
    // lost for its size alone. A port that lost a burst takes no further
    // one until items have been taken in, so a small burst cannot slip into
    // the room left: one gap, one overflow item. Released, the last bursts
    // of closing readers go beyond the limit.
    const auto ready = [&] {
        return m_bReleased ||
               (!m_bLostSinceRoom[nPort] && (m_nWaiting == 0 || m_nWaiting + nCount <= m_nLimit));
    };
    if (!m_bClosed && !ready()) {
        // The bound is read at every wake-up, so a new one applies to a
        // reader already waiting.
        const auto start = std::chrono::steady_clock::now();
        while (!m_bClosed && !ready() && std::chrono::steady_clock::now() < start + m_wait)
            m_room.wait_until(lock, start + m_wait);
    }
    if (!m_bClosed && ready()) {
        if (!AppendLocked(burst.data(), nCount))
            return false;
        m_bMarked[nPort] = false;
        return true;
    }
    if (m_bClosed)
        return false;
    // Lost: counted, and marked at its place unless the port's last item is
    // a mark already (nothing of the port came in between). A device that
    // went away at the end of the burst is told all the same: its item
    // follows the mark, beyond the limit, as it comes once per loss of the
    // device.
    const bool bGone = burst.back().value == VALUE_IO_ERROR;
    const size_t nLost = nCount - (bGone ? 1 : 0);
    if (nLost > 0) {
        for (size_t i = 0; i < nLost; ++i)
            ++m_llLost[burst[i].port];
        m_bLostSinceRoom[nPort] = true;
        if (!m_bMarked[nPort]) {
            const ReceivedChar mark{nPort, VALUE_RX_OVERFLOW, burst.front().timestamp};
            m_bMarked[nPort] = AppendLocked(&mark, 1);
        }
    }
    if (bGone && AppendLocked(&burst.back(), 1)) {
        m_bMarked[nPort] = false;
        return nLost == 0;
    }
    return false;
}

bool CReaderIntake::AppendLocked(const ReceivedChar* pItems, size_t nCount) {
    // The drain is posted exactly when the queue is empty, so a refused
    // post leaves nothing behind.
    if (!m_bDrainPosted) {
        if (!m_host.PostToUi(m_drainTask))
            return false;
        m_bDrainPosted = true;
    }
    m_incoming.insert(m_incoming.end(), pItems, pItems + nCount);
    m_nWaiting += nCount;
    return true;
}

void CReaderIntake::Collect() {
    std::lock_guard lock(m_mutex);
    m_bDrainPosted = false;
    if (m_nIntakePos >= m_intake.size()) {
        m_intake.clear();
        m_intake.swap(m_incoming);
    } else {
        // A nested drain: what the outer one has taken in makes room first,
        // so the queue stays within its reserve.
        m_intake.erase(m_intake.begin(),
                       m_intake.begin() + static_cast<std::ptrdiff_t>(m_nIntakePos));
        m_intake.insert(m_intake.end(), m_incoming.begin(), m_incoming.end());
        m_incoming.clear();
    }
    m_nIntakePos = 0;
}

void CReaderIntake::GiveRoom(size_t nCount) {
    if (nCount == 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_nWaiting -= nCount;
        // Items are taken in again: a port that lost a burst may take the
        // room like any other.
        m_bLostSinceRoom.fill(false);
    }
    m_room.notify_all();
}

void CReaderIntake::Drop() {
    {
        std::lock_guard lock(m_mutex);
        m_nWaiting -= m_incoming.size() + (m_intake.size() - m_nIntakePos);
        m_incoming.clear();
        m_nIntakePos = m_intake.size();
        m_bMarked.fill(false);
        m_bLostSinceRoom.fill(false);
    }
    m_room.notify_all();
}

void CReaderIntake::Close() {
    {
        std::lock_guard lock(m_mutex);
        m_bClosed = true;
    }
    m_room.notify_all();
}

void CReaderIntake::SetReleased(bool bReleased) {
    {
        std::lock_guard lock(m_mutex);
        m_bReleased = bReleased;
    }
    m_room.notify_all();
}

int64_t CReaderIntake::GetLost(uint8_t nPort) const {
    std::lock_guard lock(m_mutex);
    return m_llLost[nPort];
}

void CReaderIntake::BeginRun() {
    std::lock_guard lock(m_mutex);
    m_llLost.fill(0);
    m_bMarked.fill(false);
    m_bLostSinceRoom.fill(false);
}
