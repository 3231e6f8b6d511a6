#pragma once
#include "core/CCaptureControl.h"
#include "core/CCaptureHost.h"
#include "res/ResourceIds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The window side for tests: the test's own thread plays the user-interface
// thread. Posted tasks wait in a queue until the test pumps them; the view
// is a plain list of the records appended to it.
class CFakeCaptureHost : public CCaptureHost {
  public:
    bool PostToUi(std::function<void()> task) override {
        // As a full event queue does.
        if (m_bRefusePosts)
            return false;
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_posted.notify_all();
        return true;
    }

    void ShowMessage(int nStringId) override {
        m_messages.push_back(nStringId);
        ++m_nOpenBoxes;
        // A modal box keeps the event loop running.
        if (m_onMessage)
            m_onMessage(nStringId);
        --m_nOpenBoxes;
    }
    void ShowMessageText(const std::string& strText) override {
        m_texts.push_back(strText);
        ++m_nOpenBoxes;
        m_nMostOpenBoxes = std::max(m_nMostOpenBoxes, m_nOpenBoxes);
        if (m_onMessageText)
            m_onMessageText(strText);
        --m_nOpenBoxes;
    }
    std::string LoadString(int nStringId) override {
        if (nStringId == IDS_LOG_RECORDS_DROPPED)
            return "%d records were not logged: the log file could not keep up.";
        if (nStringId == IDS_BUFFER_SIZE_TOO_LARGE)
            return "%d records are too many; the buffers hold %d.";
        if (nStringId == IDS_LOG_WRITE_FAILED)
            return "The log file %s cannot be written: %s.";
        if (nStringId == IDS_DEVICE_VANISHED)
            return "%1 (%2) is gone";
        if (nStringId == IDS_BAD_LINE_SETTING)
            return "%1 in [%2] of %3 is no line setting";
        return "string " + std::to_string(nStringId);
    }

    void ClearView(bool bKeep) override {
        m_view.clear();
        m_clears.push_back(bKeep);
    }
    void AppendRecords(const ComRecord* pRecords, int nCount) override {
        m_view.insert(m_view.end(), pRecords, pRecords + nCount);
        m_appends.push_back(nCount);
    }
    void ScrollToEnd() override { ++m_nScrolls; }
    void UpdateStatusBar() override { ++m_nStatusUpdates; }
    bool IsCommandChecked(int nCommandId) override { return m_checked[nCommandId]; }
    void SetCommandChecked(int nCommandId, bool bChecked) override {
        m_checked[nCommandId] = bChecked;
    }
    void StartTimer(int nIntervalMs) override { m_nTimerMs = nIntervalMs; }
    void StopTimer() override { m_nTimerMs = 0; }

    // Runs the queued tasks, also those queued while running; returns how
    // many ran.
    int Pump() {
        int n = 0;
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(m_mutex);
                if (m_tasks.empty())
                    return n;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
            ++n;
        }
    }

    // Waits until a task is queued, without running it.
    bool WaitForTask(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(m_mutex);
        return m_posted.wait_for(lock, timeout, [&] { return !m_tasks.empty(); });
    }

    // Pumps until done() holds or the time is up.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            Pump();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::unique_lock lock(m_mutex);
            m_posted.wait_for(lock, std::chrono::milliseconds(2), [&] { return !m_tasks.empty(); });
        }
    }

    std::vector<ComRecord> m_view;
    std::vector<int> m_appends;
    std::vector<bool> m_clears;
    std::vector<int> m_messages;
    std::vector<std::string> m_texts;
    std::function<void(int)> m_onMessage;
    std::function<void(const std::string&)> m_onMessageText;
    int m_nOpenBoxes = 0;
    int m_nMostOpenBoxes = 0;
    int m_nScrolls = 0;
    int m_nStatusUpdates = 0;
    int m_nTimerMs = 0;
    std::map<int, bool> m_checked;
    std::atomic<bool> m_bRefusePosts{false};

  private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
};

// The controller with a clock the test sets.
class CTestCapture : public CCaptureControl {
  public:
    using CCaptureControl::CCaptureControl;
    int64_t GetTimeStamp() const override { return m_llNow.load(); }
    std::atomic<int64_t> m_llNow{1'000'000};
};
