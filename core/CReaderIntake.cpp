#include "core/CReaderIntake.h"

#include <utility>

CReaderIntake::CReaderIntake(CCaptureHost& host, std::function<void()> drainTask, size_t nLimit)
    : m_host(host), m_drainTask(std::move(drainTask)), m_nLimit(nLimit) {}

bool CReaderIntake::Post(std::vector<ReceivedChar>&& burst) {
    std::lock_guard lock(m_mutex);
    if (m_bClosed || m_incoming.size() + burst.size() > m_nLimit)
        return false;
    if (m_incoming.empty())
        m_incoming.swap(burst);
    else
        m_incoming.insert(m_incoming.end(), burst.begin(), burst.end());
    if (!m_bDrainPosted) {
        if (!m_host.PostToUi(m_drainTask)) {
            m_incoming.clear();
            return false;
        }
        m_bDrainPosted = true;
    }
    return true;
}

void CReaderIntake::Collect() {
    std::lock_guard lock(m_mutex);
    m_bDrainPosted = false;
    if (m_intake.empty())
        m_intake.swap(m_incoming);
    else
        m_intake.insert(m_intake.end(), m_incoming.begin(), m_incoming.end());
    m_incoming.clear();
}

void CReaderIntake::Drop() {
    std::lock_guard lock(m_mutex);
    m_incoming.clear();
    m_nIntakePos = m_intake.size();
}

void CReaderIntake::Close() {
    std::lock_guard lock(m_mutex);
    m_bClosed = true;
}
