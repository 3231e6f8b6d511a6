/*
 * Turns an asynchronous post into a blocking call: Send draws a numbered ticket, the posted task
 * publishes it once shown, and Close wakes the waiter.
 */
#include "core/CRefreshSend.h"

#include <algorithm>
#include <utility>

CRefreshSend::CRefreshSend(CCaptureHost& host, std::function<void(int, int)> show)
    : m_host(host), m_show(std::move(show)) {}

bool CRefreshSend::Send(int nFirst, int nLast) {
    uint64_t llTicket;
    {
        std::lock_guard lock(m_mutex);
        if (m_bClosed)
            return false;
        llTicket = ++m_llPosted;
    }
    const bool bPosted = m_host.PostToUi([this, nFirst, nLast, llTicket] {
        // Runs without m_mutex, so Close can get through during a long show.
        m_show(nFirst, nLast);
        {
            std::lock_guard lock(m_mutex);
            m_llShown = std::max(m_llShown, llTicket);
        }
        m_shown.notify_all();
    });
    if (!bPosted)
        return false;
    std::unique_lock lock(m_mutex);
    // A show that finished before this wait began is seen at once, so its notify cannot be missed.
    m_shown.wait(lock, [&] { return m_llShown >= llTicket || m_bClosed; });
    // Still true after Close if the show had already run.
    return m_llShown >= llTicket;
}

void CRefreshSend::Close() {
    {
        std::lock_guard lock(m_mutex);
        m_bClosed = true;
    }
    m_shown.notify_all();
}
