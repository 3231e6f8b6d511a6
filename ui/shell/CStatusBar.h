#pragma once
#include "frames/CFrameStream.h"

#include <QStatusBar>
#include <cstdint>

class CResourceModule;
class CStatusPane;
class QLabel;
struct CPortState;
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
    Frames,        // the frames layout's counts of both ports
};

// The main frame's status bar. It knows its panes and the module's texts
// they show; the frame hands over the state and the bar words it. The four
// indicator panes are as wide as the widest text they will show, measured
// when the panes are made. The ports' panes grow to their texts (a device
// name has no widest form), and the message area takes what is left; where
// the window is too narrow for a text, its pane shows it shortened and the
// whole text in its tooltip, so no text is ever cut unseen.
class CStatusBar : public QStatusBar {
  public:
    CStatusBar(const CResourceModule& module, QWidget* pParent);

    // Makes the panes. False when the module lacks one of the indicator
    // strings that size panes 1 to 4; the bar then shows nothing but its
    // message pane.
    bool CreatePanes();

    void ShowCaptureState(bool bStopped);
    void ShowLayout(bool bHorizontal);
    void ShowFramesLayout();
    // The frames, CRC errors and unanswered requests of each interface's
    // port (the last two with Modbus RTU), in a pane of their own that shows
    // only in the frames layout; HideFrameCounts hides it.
    void ShowFrameCounts(int nFirstPort, const FrameCounts& first, int nSecondPort,
                         const FrameCounts& second, bool bModbus);
    void HideFrameCounts();
    // nMode is one of the DISPLAY_... modes.
    void ShowDisplayMode(int nMode);
    void ShowBufferFill(int nRecords);
    // nInterface is 1 or 2. strLoadedFile names the file of a Loaded port.
    void ShowPortState(int nInterface, const CPortState& state, const QString& strLoadedFile);
    void ShowSelectionSpan(const CSelectionSpan& span);
    void ClearSelectionSpan();
    // The records the capture holds beyond what the view shows, in a pane
    // of its own that is hidden while there are none.
    void ShowViewBehind(int64_t nRecords);
    // Module string nStringId in the message pane for a few seconds.
    void ShowPassingMessage(int nStringId);
    void ShowPassingMessage(const QString& strText);

    // The whole text of a pane, also where the pane shows it shortened.
    QString GetPaneText(EStatusPane ePane) const;
    // The label of a pane; null for the message pane and before CreatePanes.
    // The message area shows the selection span, or a passing message or
    // menu tip over it.
    QLabel* GetPane(EStatusPane ePane) const;

  protected:
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    static constexpr int kPanes = static_cast<int>(EStatusPane::Frames) + 1;

    // A sunken pane, as wide as strWidest, added at the right end.
    void AddFixedPane(EStatusPane ePane, const QString& strWidest);
    // A sunken pane as wide as its text, added at the right end.
    void AddGrowingPane(EStatusPane ePane);
    void SetPaneText(EStatusPane ePane, const QString& strText);
    // The message area: the passing message or menu tip, else the span.
    void ShowMessageArea();
    // A passing message or menu tip takes the room it needs from the ports'
    // panes, which show their texts shortened meanwhile; otherwise the area
    // keeps room for a short text.
    void FitMessageArea();
    QString ModuleText(int nId) const;

    const CResourceModule& m_module;
    QLabel* m_panes[kPanes] = {};
    CStatusPane* m_pMessageArea = nullptr;
    QString m_strSpan;
};
