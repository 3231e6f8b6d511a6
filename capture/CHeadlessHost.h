#pragma once
#include "core/CCaptureHost.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class CCaptureControl;

// The capture controller's host without a window. The thread that calls Run
// is the user-interface thread: posted tasks wait in a queue that Run works
// off in order, and the refresh timer's ticks call the controller's OnTimer
// there too. Messages go to standard error, in the English module's texts.
// There is no view: the records stay in the controller's buffer.
class CHeadlessHost : public CCaptureHost {
  public:
    CHeadlessHost();

    void SetCapture(CCaptureControl* pCapture) { m_pCapture = pCapture; }

    bool PostToUi(std::function<void()> task) override;
    void ShowMessage(int nStringId) override;
    void ShowMessageText(const std::string& strText) override;
    std::string LoadString(int nStringId) override;
    void ClearView(bool bKeep) override;
    void AppendRecords(const ComRecord*, int) override {}
    void ScrollToEnd() override {}
    void UpdateStatusBar() override {}
    bool IsCommandChecked(int nCommandId) override { return m_checked[nCommandId]; }
    void SetCommandChecked(int nCommandId, bool bChecked) override {
        m_checked[nCommandId] = bChecked;
    }
    void StartTimer(int nIntervalMs) override;
    void StopTimer() override;

    // Runs posted tasks and timer ticks until bDone returns true; it is
    // asked after every task and tick, and at least every nPollMs.
    void Run(const std::function<bool()>& bDone, int nPollMs);
    // Says once whether the view was cleared since the last call (a
    // trigger's start begins the capture again).
    bool TakeCleared();

  private:
    using Clock = std::chrono::steady_clock;

    CCaptureControl* m_pCapture = nullptr;
    std::map<int, std::string> m_strings;
    std::map<int, bool> m_checked;
    bool m_bCleared = false;
    int m_nTimerMs = 0;
    Clock::time_point m_nextTick;

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
};
