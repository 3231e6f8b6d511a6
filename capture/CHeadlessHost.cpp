/*
 * Queues posted tasks and works them off, with timer ticks between them, on the thread that calls
 * Run. m_mutex guards only the task queue; the cleared flag and the timer's fields have no lock,
 * so they must be used on Run's thread. Message texts come from a table that the constructor
 * parses once.
 */
#include "capture/CHeadlessHost.h"

#include "capture/EnglishStrings.h"
#include "core/CCaptureControl.h"
#include "platform/StringTable.h"
#include "platform/Win1252.h"

#include <cstdio>

CHeadlessHost::CHeadlessHost() {
    int nBadLine = 0;
    ParseStringTable(EnglishStringTable(), m_strings, nBadLine);
}

bool CHeadlessHost::PostToUi(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_posted.notify_one();
    return true;
}

void CHeadlessHost::ShowMessage(int nStringId) {
    ShowMessageText(LoadString(nStringId));
}

void CHeadlessHost::ShowMessageText(const std::string& strText) {
    // Texts are Windows-1252 like a module's; a terminal reads UTF-8.
    // One line each: the paragraphs of a box become sentences of a line.
    std::string strLine;
    // A run of newlines gives one space and leading ones give none: "A\n\nB" prints as "A B".
    for (const char c : Win1252ToUtf8(strText)) {
        if (c != '\n')
            strLine += c;
        else if (!strLine.empty() && strLine.back() != ' ')
            strLine += ' ';
    }
    std::fprintf(stderr, "vomar-capture: %s\n", strLine.c_str());
}

std::string CHeadlessHost::LoadString(int nStringId) {
    const auto it = m_strings.find(nStringId);
    return it == m_strings.end() ? std::string() : it->second;
}

void CHeadlessHost::ClearView(bool) {
    m_bCleared = true;
}

bool CHeadlessHost::TakeCleared() {
    const bool bCleared = m_bCleared;
    m_bCleared = false;
    return bCleared;
}

void CHeadlessHost::StartTimer(int nIntervalMs) {
    m_nTimerMs = nIntervalMs;
    m_nextTick = Clock::now() + std::chrono::milliseconds(nIntervalMs);
}

void CHeadlessHost::StopTimer() {
    m_nTimerMs = 0;
}

void CHeadlessHost::Run(const std::function<bool()>& bDone, int nPollMs) {
    while (!bDone()) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            auto wakeAt = Clock::now() + std::chrono::milliseconds(nPollMs);
            if (m_nTimerMs > 0 && m_nextTick < wakeAt)
                wakeAt = m_nextTick;
            // The queue is tested before the wait, so a task posted earlier is taken at once.
            m_posted.wait_until(lock, wakeAt, [this] { return !m_tasks.empty(); });
            if (!m_tasks.empty()) {
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
        }
        // Runs with the lock released, since a task may itself call PostToUi, which takes the same
        // mutex.
        if (task)
            task();
        if (m_nTimerMs > 0 && Clock::now() >= m_nextTick) {
            // Set before OnTimer, so that a stop or restart of the timer from there holds. Counted
            // from now, so ticks missed during a long task are not made up.
            m_nextTick = Clock::now() + std::chrono::milliseconds(m_nTimerMs);
            if (m_pCapture)
                m_pCapture->OnTimer();
        }
    }
}
