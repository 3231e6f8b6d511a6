#pragma once
#include "core/CCaptureControl.h"
#include "core/CCaptureHost.h"
#include "frames/FrameOptions.h"
#include "ui/shell/CStatusBar.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

class CResourceModule;
struct CForceFifoPort;
class COemBitmap;
class CCaptureView;
class CPrintCommands;
class CFindBar;
class ComChildFrame;
class ComEditView;
class ComFramesView;
class ComListView;
class QAction;
class QMdiArea;

// The application's main window: the capture controller joined with a Qt
// main window whose workspace holds the single child window of the current
// layout. It carries the status bar, keeps the live display, stop and
// layout state in the check marks of its menu, and handles the menu's
// commands but those of the application object (layout, about), which it
// passes on.
class CMainFrame : public QMainWindow, public CCaptureHost, public CCaptureControl {
    Q_OBJECT
  public:
    // The frame takes every text, its menu and its icon from the module,
    // shows the bitmap in its splash window and keeps its settings in
    // strSettingsPath.
    CMainFrame(const CResourceModule& module, const COemBitmap& bitmap,
               std::string strSettingsPath);
    ~CMainFrame() override;

    // Commands the application object handles; set before LoadFrame, so
    // the menu enables them.
    void SetAppCommands(std::map<int, std::function<void()>> commands);

    // Creates the window's parts from the module's resources nId (menu,
    // icon), then the status bar, then the capture with the loaded
    // settings. False when start-up must end: no menu, or the status bar
    // failed (IDS_STATUSBAR_CREATE_FAILED has been shown).
    bool LoadFrame(int nId);

    // The workspace and the child window of the current layout. The frame
    // takes the child; RemoveChild deletes it.
    QMdiArea* GetMdiClient() const { return m_pMdiArea; }
    void AddChild(ComChildFrame* pChild);
    void RemoveChild(ComChildFrame* pChild);
    // The views of the last layout switch of each kind; only the one of the
    // active layout is used. Null once their child window is gone.
    ComEditView* GetEditView() const { return m_pEditView; }
    ComListView* GetListView() const { return m_pListView; }
    void SetEditView(ComEditView* pView) { m_pEditView = pView; }
    void SetListView(ComListView* pView) { m_pListView = pView; }
    ComFramesView* GetFramesView() const { return m_pFramesView; }
    void SetFramesView(ComFramesView* pView) { m_pFramesView = pView; }
    // The layout is "Rahmen": the frames view shows the capture.
    bool IsFramesLayout();
    // The frame options the settings give now, for the records' clock.
    FrameOptions GetFrameOptions() const;
    // The caption: the program's name and the document's title, or the
    // name of the file the capture was loaded from while it shows that.
    void SetDocumentTitle(const std::string& strTitle);

    void ApplyDisplaySettings();
    void SetLayout(const std::string& strLayout);
    void TileChildren();

    // Start-up without a device map in the settings file (LoadFrame tells).
    bool IsFirstStart() const { return m_bFirstStart; }
    // The first start's question, before any port opens: the Devices dialog
    // with a line saying why it came up. OK takes the devices chosen; either
    // answer names the device of each interface left empty (its default) in
    // the map, so the settings file says what Vomar opens and the question
    // comes only once. A dialog closed by a signal changes nothing.
    void ChooseFirstDevices();
    // Applies the capture state (the ports open unless capture is stopped),
    // then checks the driver of each port that opened (CheckForceFifo); a
    // port that did not open is not warned about.
    void OpenPortsAndCheckDrivers();
    // The device tree the driver check reads: /sys, or a tree of a test's
    // own.
    void SetSysfsRoot(std::string strRoot) { m_strSysfsRoot = std::move(strRoot); }

    // Runs the handler of command nId: the frame's own, from its command
    // table, or the application object's.
    void OnCommand(int nId);
    // Command handlers (ui/shell/CMainFrameCommands.cpp).
    void OnDisplayHex();
    void OnDisplayPureHex();
    void OnDisplayAscii();
    void OnStop();
    void OnEditClearAll();
    void OnAppExit();
    void OnEditCopy();
    void OnEditSelectAll();
    void OnBufferSize();
    void OnTimeBase();
    void OnLanguage();
    void OnLogging();
    void OnHelpText();
    void OnPortSettings();
    void OnTriggerSettings();
    void OnSaveCapture();
    void OnLoadCapture();
    void OnExportPcapng();
    void OnFrameSettings();
    void OnFilePrint();
    void OnFilePrintSetup();
    void OnFilePrintPreview();
    void OnNextLineEvent();
    void OnPrevLineEvent();
    void OnFind();
    void OnFindNext();
    void OnFindPrev();
    // Checks the command of display mode nMode (DISPLAY_...), unchecks the
    // other two and keeps the mode's word in the settings.
    void SetDisplayMode(int nMode);

    // The action of a menu command, or null when the menu has none.
    QAction* FindCommand(int nId) const;
    QString GetPaneText(EStatusPane ePane) const;
    CFindBar* GetFindBar() const { return m_pFindBar; }
    bool IsClosed() const { return m_bClosed; }
    // Printing; made with the frame's menu.
    CPrintCommands* GetPrintCommands() const { return m_pPrint.get(); }

    // The host side of the capture.
    bool PostToUi(std::function<void()> task) override;
    void ShowMessage(int nStringId) override;
    void ShowMessageText(const std::string& strText) override;
    std::string LoadString(int nStringId) override;
    void ClearView(bool bKeep) override;
    void AppendRecords(const ComRecord* pRecords, int nCount) override;
    void ScrollToEnd() override;
    // The frames of the run before close.
    void OnRunStart() override;
    void UpdateStatusBar() override;
    // Stop is the user's choice here, which the ports follow and the
    // settings keep; its check mark in the menu shows, beyond that, whether
    // a capture runs at all (see ShowCaptureState).
    bool IsCommandChecked(int nCommandId) override;
    void SetCommandChecked(int nCommandId, bool bChecked) override;
    void StartTimer(int nIntervalMs) override;
    void StopTimer() override;

  protected:
    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;

  private:
    // Tests reach the status bar and the command table through it.
    friend class CMainFrameProbe;

    // The frame's command table: each menu command the frame handles
    // itself, and its handler. The menu enables what it lists and OnCommand
    // runs from it, so the two cannot disagree.
    struct SCommand {
        int nId;
        // A plain function rather than a member pointer: several handlers are
        // the capture controller's, a base class.
        void (*pHandler)(CMainFrame&);
    };
    static std::span<const SCommand> GetCommandTable();
    static const SCommand* FindFrameCommand(int nId);
    // True when the frame or the application object handles nId.
    bool IsCommandHandled(int nId) const;

    // The handlers shared by a command and its reverse.
    void GoToLineEvent(bool bForward);
    void FindSequence(bool bForward);

    CCaptureView* ActiveView();
    void ShowMessageBox(const QString& strText, QMessageBox::Icon eIcon = QMessageBox::Warning);
    void ShutDown();
    // True when no capture file of that base name exists, or the user agreed
    // to replace those that do.
    bool AskReplaceCaptureFiles(const std::string& strBase);

    // The time between the first and the last selected record, in its pane.
    void ShowSelectionSpan();
    // How many records the view is behind the capture, in its pane; a tick
    // of the refresh timer.
    void ShowViewBehind();
    // Ticks the view must be behind before the count shows: half a second.
    static constexpr int kBehindTicks = 10;
    // How far behind the clock the frames layout closes idle frames: a
    // tenth of a second, far beyond a reader's way to this thread.
    static constexpr int kFrameLagDivisor = 10;
    // A shown span is worked out again once the view changed under it, so
    // it goes with the selection.
    void RecheckSelectionSpan();
    // What the capture does, everywhere it shows: the ports' panes, the
    // capture pane, the Stop command's check mark and the caption. Runs with
    // every timer tick too, since a device may go and come back unseen.
    void ShowCaptureState();
    // A capture runs: Stop not chosen, and at least one port open.
    bool IsCaptureRunning() const;
    void UpdateCaption();
    QString ModuleText(int nId) const;
    // A timer tick of the frames layout: reads the records again when the
    // frame settings changed, closes the frames whose line went quiet (all
    // open ones once no capture runs) when the view shows every record, and
    // counts the frames in the status bar.
    void TickFramesView();
    // A driver check's message: the module's text and the ports it is about.
    void ShowPortsMessage(int nStringId, const std::vector<CForceFifoPort>& ports);

    ComEditView* m_pEditView = nullptr;
    ComListView* m_pListView = nullptr;
    ComFramesView* m_pFramesView = nullptr;
    CStatusBar* m_wndStatusBar = nullptr;

    const CResourceModule& m_module;
    const COemBitmap& m_bitmap;
    std::string m_strSettingsPath;
    std::map<int, std::function<void()>> m_appCommands;
    std::map<int, QAction*> m_actions;
    QMdiArea* m_pMdiArea = nullptr;
    ComChildFrame* m_pChild = nullptr;
    CFindBar* m_pFindBar = nullptr;
    QTimer m_timer;
    QString m_strAppName;
    QString m_strDocTitle;
    // The capture file the records were loaded from, while the capture
    // still holds them.
    QString m_strLoadedPath;
    // The user's Stop (IsCommandChecked(ID_CAPTURE_STOP)).
    bool m_bStopChosen = false;
    std::unique_ptr<CPrintCommands> m_pPrint;
    bool m_bCaptureCreated = false;
    bool m_bClosed = false;
    // Ticks in a row the view has been behind the capture.
    int m_nBehindTicks = 0;
    bool m_bFirstStart = false;
    std::string m_strSysfsRoot = "/sys";
};
