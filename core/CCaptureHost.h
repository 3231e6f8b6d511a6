#pragma once
#include "records/ComRecord.h"

#include <functional>
#include <string>

// The window side of the capture controller. The main frame is the real
// host; tests put a fake in its place. Every call but PostToUi is made on
// the user-interface thread, and the host runs every posted task there too.
class CCaptureHost {
  public:
    virtual ~CCaptureHost() = default;

    // Any thread: queue a task for the user-interface thread, to run after
    // the events already queued. Returns false when it cannot be queued
    // (the task is then dropped). Tasks still queued when the controller is
    // destroyed must not run.
    virtual bool PostToUi(std::function<void()> task) = 0;

    // A modal message box with an OK button; returns when it was closed.
    // While it is open the host keeps handling events, posted tasks and
    // timer ticks included.
    virtual void ShowMessage(int nStringId) = 0;
    virtual void ShowMessageText(const std::string& strText) = 0;
    // The text of a string of the language module (empty when missing).
    virtual std::string LoadString(int nStringId) = 0;

    // The active view.
    virtual void ClearView(bool bKeep) = 0;
    virtual void AppendRecords(const ComRecord* pRecords, int nCount) = 0;
    virtual void ScrollToEnd() = 0;
    // A new capture run starts: the records the view has ended, and the
    // run's records begin with times from zero again.
    virtual void OnRunStart() {}

    virtual void UpdateStatusBar() = 0;

    // Check marks of menu commands, the live stop and layout state.
    virtual bool IsCommandChecked(int nCommandId) = 0;
    virtual void SetCommandChecked(int nCommandId, bool bChecked) = 0;

    // The periodic refresh timer; each tick calls the controller's OnTimer.
    virtual void StartTimer(int nIntervalMs) = 0;
    virtual void StopTimer() = 0;
};
