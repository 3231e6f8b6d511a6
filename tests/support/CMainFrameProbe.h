#pragma once
#include "ui/shell/CMainFrame.h"

#include <set>

// The main frame's private parts for tests, under the design's names.
class CMainFrameProbe {
  public:
    explicit CMainFrameProbe(CMainFrame& frame)
        : m_wndStatusBar(frame.m_wndStatusBar), m_frame(frame) {}

    // The commands of the frame's command table and of the application
    // object: those the menu enables.
    std::set<int> HandledCommands() const {
        std::set<int> ids;
        for (const auto& command : CMainFrame::GetCommandTable())
            ids.insert(command.nId);
        for (const auto& [nId, handler] : m_frame.m_appCommands)
            ids.insert(nId);
        return ids;
    }

    CStatusBar*& m_wndStatusBar;

  private:
    CMainFrame& m_frame;
};
