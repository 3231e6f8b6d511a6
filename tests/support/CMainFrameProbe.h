#pragma once
#include "ui/shell/CMainFrame.h"

// The main frame's private parts for tests, under the design's names.
class CMainFrameProbe {
  public:
    explicit CMainFrameProbe(CMainFrame& frame) : m_wndStatusBar(frame.m_wndStatusBar) {}

    QStatusBar*& m_wndStatusBar;
};
