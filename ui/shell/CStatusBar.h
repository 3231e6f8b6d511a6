#pragma once
#include <QStatusBar>
#include <cstdint>

class CResourceModule;
class QLabel;
struct CSelectionSpan;

// The panes of the main frame's status bar; 0 to 4 are numbered as the
// design numbers them. Left to right: the selection span in the message
// area, then the two ports, then the four indicator panes.
enum class EStatusPane {
    Message,       // menu tips and passing messages
    Capture,       // stopped or capturing
    Layout,        // horizontal or vertical
    DisplayMode,   // the display mode new records get
    BufferFill,    // records in the current buffer, in K
    FirstPort,     // the first interface's port and its line events
    SecondPort,    // the second interface's
    SelectionSpan, // the time between the first and the last selected record
    ViewBehind,    // how many records the view is behind the capture
};

// The main frame's status bar. It knows its panes and the module's texts
// they show: each pane is as wide as the widest text it will show, measured
// when the panes are made, so a text never moves its neighbours; the frame
// hands over the state and the bar words it.
class CStatusBar : public QStatusBar {
  public:
    CStatusBar(const CResourceModule& module, QWidget* pParent);

    // Makes the panes. False when the module lacks one of the indicator
    // strings that size panes 1 to 4; the bar then shows nothing but its
    // message pane.
    bool CreatePanes();

    void ShowCaptureState(bool bStopped);
    void ShowLayout(bool bHorizontal);
    // nMode is one of the DISPLAY_... modes.
    void ShowDisplayMode(int nMode);
    void ShowBufferFill(int nRecords);
    // nInterface is 1 or 2; nPort the COM number it is mapped to.
    void ShowLineEvents(int nInterface, int nPort, int64_t nEvents);
    void ShowSelectionSpan(const CSelectionSpan& span);
    void ClearSelectionSpan();
    // The records the capture holds beyond what the view shows, in the
    // message area beside the span; nothing when there are none.
    void ShowViewBehind(int64_t nRecords);
    // Module string nStringId in the message pane for a few seconds.
    void ShowPassingMessage(int nStringId);

    QString GetPaneText(EStatusPane ePane) const;
    // The label of a pane; null for the message pane and before CreatePanes.
    QLabel* GetPane(EStatusPane ePane) const;

  private:
    static constexpr int kPanes = static_cast<int>(EStatusPane::ViewBehind) + 1;

    // A sunken pane, as wide as strWidest, added at the right end.
    void AddFixedPane(EStatusPane ePane, const QString& strWidest);
    void SetPaneText(EStatusPane ePane, const QString& strText);
    QString ModuleText(int nId) const;

    const CResourceModule& m_module;
    QLabel* m_panes[kPanes] = {};
};
