#include "ui/shell/CMainFrame.h"

#include "core/FrameSettings.h"
#include "platform/CResourceModule.h"
#include "platform/CSerialDeviceMap.h"
#include "platform/Win1252Qt.h"
#include "render/ValueFormat.h"
#include "res/ResourceIds.h"
#include "serial/CheckForceFifo.h"
#include "settings/CSettings.h"
#include "ui/dialogs/CDevicesDlg.h"
#include "ui/print/CPrintCommands.h"
#include "ui/shell/CMenuBuilder.h"
#include "ui/shell/CSignalCloser.h"
#include "ui/shell/CSplashWnd.h"
#include "ui/shell/ModalWindows.h"
#include "ui/views/CFindBar.h"
#include "ui/views/CViewFollower.h"
#include "ui/views/ComChildFrame.h"
#include "ui/views/ComEditView.h"
#include "ui/views/ComFramesView.h"
#include "ui/views/ComListView.h"
#include "ui/views/ViewSearch.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QToolBar>
#include <cstring>

namespace {

// A task posted into the user-interface thread; it runs when the event is
// delivered, and is dropped with the event if the frame goes first.
class CTaskEvent : public QEvent {
  public:
    static QEvent::Type TaskType() {
        static const int s_nType = QEvent::registerEventType();
        return static_cast<QEvent::Type>(s_nType);
    }
    explicit CTaskEvent(std::function<void()> task) : QEvent(TaskType()), m_task(std::move(task)) {}
    std::function<void()> m_task;
};

// Each display mode's menu command.
struct SDisplayCommand {
    int nMode;
    int nCommandId;
};
constexpr SDisplayCommand kDisplayCommands[] = {
    {DISPLAY_HEX, ID_DISPLAY_HEX},
    {DISPLAY_PURE_HEX, ID_DISPLAY_PURE_HEX},
    {DISPLAY_ASCII, ID_DISPLAY_ASCII},
};

} // namespace

CMainFrame::CMainFrame(const CResourceModule& module, const COemBitmap& bitmap,
                       std::string strSettingsPath)
    : QMainWindow(nullptr), CCaptureControl(static_cast<CCaptureHost&>(*this)), m_module(module),
      m_bitmap(bitmap), m_strSettingsPath(std::move(strSettingsPath)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        OnTimer();
        TickFramesView();
        ShowViewBehind();
        ShowCaptureState();
    });
}

CMainFrame::~CMainFrame() {
    // A frame destroyed without being closed (start-up ended, or a test)
    // still stops every worker before anything they use goes away.
    if (m_bCaptureCreated && !m_bClosed)
        ShutDown();
    SaveSettings();
}

void CMainFrame::SetAppCommands(std::map<int, std::function<void()>> commands) {
    m_appCommands = std::move(commands);
}

bool CMainFrame::LoadFrame(int nId) {
    std::vector<CMenuEntry> entries;
    if (!m_module.LoadMenu(nId, entries))
        return false;
    m_actions = CMenuBuilder::Build(
        entries, menuBar(), this, [this](int nCommand) { return IsCommandHandled(nCommand); },
        [this](int nCommand) { OnCommand(nCommand); });

    QIcon icon;
    for (const std::string& strPng : m_module.LoadIconImages()) {
        QPixmap pixmap;
        if (pixmap.loadFromData(reinterpret_cast<const uchar*>(strPng.data()),
                                static_cast<uint>(strPng.size()), "PNG"))
            icon.addPixmap(pixmap);
    }
    if (!icon.isNull())
        setWindowIcon(icon);
    m_strAppName = ToQString(m_module.LoadString(nId));
    if (m_strAppName.isEmpty())
        m_strAppName = QStringLiteral("Vomar");
    setWindowTitle(m_strAppName);
    // The current buffer as it is at each line of a printout; nothing once
    // the frame has closed.
    m_pPrint = std::make_unique<CPrintCommands>(this, m_module, m_strAppName, [this] {
        if (m_bClosed || GetCurrentBuffer() == nullptr)
            return std::span<const ComRecord>();
        return std::span<const ComRecord>(GetCurrentBuffer(), static_cast<size_t>(GetCount()));
    });

    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(m_pMdiArea);

    // A first size that shows all seven columns of the table and long
    // lines of text, and never more than the screen holds.
    QSize size(1060, 720);
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        size = size.boundedTo(pScreen->availableGeometry().size() * 0.9);
    resize(size);

    m_wndStatusBar = new CStatusBar(m_module, this);
    setStatusBar(m_wndStatusBar);
    if (!m_wndStatusBar->CreatePanes()) {
        ShowMessage(IDS_STATUSBAR_CREATE_FAILED);
        return false;
    }

    // The find bar, under the view and hidden until asked for.
    m_pFindBar = new CFindBar([this](int nId) { return ModuleText(nId); }, this);
    m_pFindBar->SetCommands(FindCommand(ID_FIND_NEXT), FindCommand(ID_FIND_PREV));
    connect(m_pFindBar, &CFindBar::FindRequested, this, [this] { OnFindNext(); });
    auto* pFindArea = new QToolBar(this);
    pFindArea->setObjectName(QStringLiteral("findBar"));
    pFindArea->setMovable(false);
    pFindArea->setFloatable(false);
    pFindArea->toggleViewAction()->setEnabled(false);
    pFindArea->addWidget(m_pFindBar);
    addToolBar(Qt::BottomToolBarArea, pFindArea);
    pFindArea->hide();
    m_pFindBar->hide();

    // The capture side.
    auto pSettings = std::make_unique<CSettings>(m_strSettingsPath);
    const bool bRead = pSettings->Load();
    // A file that cannot be read may well hold a device map, and would not
    // keep one chosen now: only a readable one without a map (or no file)
    // makes a first start.
    m_bFirstStart = bRead && !HasSerialDeviceMap(m_strSettingsPath);
    if (!bRead) {
        // Said once, here: the language and the port devices read from the
        // same file fall back to their defaults without a word.
        ShowMessageBox(ToQString(m_module.LoadString(IDS_SETTINGS_UNREADABLE))
                           .arg(QFile::decodeName(m_strSettingsPath.c_str()),
                                QString::fromLocal8Bit(std::strerror(pSettings->GetLastError()))));
    }
    SetSerialDeviceMapFile(m_strSettingsPath);
    OnCreateCapture(std::move(pSettings));
    m_bCaptureCreated = true;
    // The driver check comes once the ports have opened
    // (OpenPortsAndCheckDrivers): a port that did not open is not worth a
    // warning.
    CSplashWnd::ShowSplashScreen(this, m_bitmap);
    return true;
}

// ---------------------------------------------------------------- ports

void CMainFrame::ChooseFirstDevices() {
    CDevicesDlg dlg(m_module, this);
    dlg.m_devices = GetSettings().m_devices;
    dlg.m_strIntroduction = m_module.LoadString(IDS_FIRST_START_DEVICES);
    const bool bChosen = dlg.DoModal() == IDOK;
    if (CSignalCloser::IsCloseRequested())
        return;
    CSerialDeviceMap devices = bChosen ? dlg.m_devices : GetSettings().m_devices;
    for (const int nPort : {GetSettings().m_nFirstPort, GetSettings().m_nSecondPort}) {
        if (devices.Get(nPort).empty())
            devices.Set(nPort, DefaultSerialDevice(nPort));
    }
    GetSettings().m_devices = devices;
    SetSerialDeviceMap(devices);
}

void CMainFrame::OpenPortsAndCheckDrivers() {
    UpdateCaptureState();
    UpdateStatusBar();
    const int nFirst = IsPortOpen(1) ? GetSettings().m_nFirstPort : 0;
    const int nSecond = IsPortOpen(2) ? GetSettings().m_nSecondPort : 0;
    CheckForceFifo(
        nFirst, nSecond,
        [this](int nStringId, const std::vector<CForceFifoPort>& ports) {
            ShowPortsMessage(nStringId, ports);
        },
        m_strSysfsRoot);
}

void CMainFrame::ShowPortsMessage(int nStringId, const std::vector<CForceFifoPort>& ports) {
    // Each port by its interface, COM number and device, with the driver's
    // setting that holds bytes back, so the reader knows which to lower.
    QString strText = ModuleText(nStringId) + u'\n';
    for (const CForceFifoPort& port : ports) {
        strText +=
            QStringLiteral("\n%1: COM%2 %3")
                .arg(ModuleText(port.nInterface == 1 ? IDS_FIRST_INTERFACE : IDS_SECOND_INTERFACE))
                .arg(port.nPort)
                .arg(ToQString(GetSerialDevicePath(port.nPort)));
        if (!port.strEntry.empty())
            strText += QStringLiteral(", ") + QString::fromStdString(port.strEntry);
        if (port.nValue >= 0)
            strText += QStringLiteral(" = %1").arg(port.nValue);
    }
    ShowMessageBox(strText);
}

// ---------------------------------------------------------------- children

void CMainFrame::AddChild(ComChildFrame* pChild) {
    m_pChild = pChild;
    // The view of this layout tells the frame when its selection changes.
    for (CCaptureView* pView :
         {static_cast<CCaptureView*>(m_pEditView), static_cast<CCaptureView*>(m_pListView),
          static_cast<CCaptureView*>(m_pFramesView)}) {
        if (pView == nullptr)
            continue;
        pView->SetSelectionHandler([this] { ShowSelectionSpan(); });
        pView->GetFollower().SetTexts(ModuleText(IDS_FOLLOW), ModuleText(IDS_FOLLOW_TIP));
    }
    if (m_wndStatusBar != nullptr)
        m_wndStatusBar->ClearSelectionSpan();
    pChild->SetContextCommands(
        {FindCommand(ID_EDIT_COPY), FindCommand(ID_FIND), FindCommand(ID_NEXT_LINE_EVENT)});
    m_pMdiArea->addSubWindow(pChild);
    pChild->show();
    TileChildren();
}

void CMainFrame::RemoveChild(ComChildFrame* pChild) {
    if (pChild == nullptr)
        return;
    // The views go with their window; no pointer may outlive them.
    if (pChild->widget() == static_cast<QWidget*>(m_pEditView))
        m_pEditView = nullptr;
    if (pChild->widget() == static_cast<QWidget*>(m_pListView))
        m_pListView = nullptr;
    if (pChild->widget() == static_cast<QWidget*>(m_pFramesView))
        m_pFramesView = nullptr;
    if (m_pChild == pChild)
        m_pChild = nullptr;
    m_pMdiArea->removeSubWindow(pChild);
    delete pChild;
}

void CMainFrame::SetDocumentTitle(const std::string& strTitle) {
    m_strDocTitle = ToQString(strTitle);
    UpdateCaption();
}

void CMainFrame::UpdateCaption() {
    // A new run or a cleared capture no longer shows the file.
    if (!m_bCaptureCreated || !IsLoadedCapture())
        m_strLoadedPath.clear();
    const QString strTitle =
        m_strLoadedPath.isEmpty() ? m_strDocTitle : QFileInfo(m_strLoadedPath).fileName();
    const QString strCaption =
        strTitle.isEmpty() ? m_strAppName : m_strAppName + QStringLiteral(" - ") + strTitle;
    if (strCaption != windowTitle())
        setWindowTitle(strCaption);
}

void CMainFrame::TileChildren() {
    if (m_pMdiArea != nullptr)
        m_pMdiArea->tileSubWindows();
}

void CMainFrame::resizeEvent(QResizeEvent* pEvent) {
    QMainWindow::resizeEvent(pEvent);
    TileChildren();
}

void CMainFrame::moveEvent(QMoveEvent* pEvent) {
    QMainWindow::moveEvent(pEvent);
    TileChildren();
}

// ---------------------------------------------------------------- state

void CMainFrame::ApplyDisplaySettings() {
    const int nMode = DisplayModeFromWord(GetSettings().m_strDisplay);
    if (nMode >= 0)
        SetDisplayMode(nMode);
    SetCommandChecked(ID_CAPTURE_STOP, GetSettings().m_nStopMode != 0);
    SetLayout(std::string(GetSettings().m_strLayout));
    UpdateStatusBar();
}

void CMainFrame::SetLayout(const std::string& strLayout) {
    GetSettings().m_strLayout = strLayout;
    const bool bHorizontal = strLayout == "Horizontal";
    const bool bFrames = strLayout == "Rahmen";
    SetCommandChecked(ID_ARRANGE_HORIZONTAL, bHorizontal);
    SetCommandChecked(ID_ARRANGE_VERTICAL, !bHorizontal && !bFrames);
    SetCommandChecked(ID_ARRANGE_FRAMES, bFrames);
}

bool CMainFrame::IsFramesLayout() {
    return IsCommandChecked(ID_ARRANGE_FRAMES);
}

FrameOptions CMainFrame::GetFrameOptions() const {
    return FrameOptionsFromSettings(GetSettings(), GetFrequency());
}

void CMainFrame::TickFramesView() {
    if (m_pFramesView == nullptr || !IsFramesLayout() || m_bClosed)
        return;
    const FrameOptions options = GetFrameOptions();
    const FrameOptions& shown = m_pFramesView->GetModel()->GetOptions();
    if (options.llGapNs != shown.llGapNs || options.eProtocol != shown.eProtocol ||
        options.llFrequency != shown.llFrequency) {
        // The capture read anew, as a layout switch would show it.
        m_pFramesView->SetOptions(options);
        RefillView();
    }
    // Frames close only on records the view has: one still waiting for its
    // display might belong to them.
    if (GetShown() == GetCount()) {
        if (IsCaptureRunning()) {
            // A record is stamped before it reaches this thread: frames that
            // look idle only since a moment ago wait for a late byte.
            m_pFramesView->CloseIdle(GetRunTicks() - GetFrequency() / kFrameLagDivisor);
        } else {
            m_pFramesView->Flush();
        }
    }
    if (m_wndStatusBar != nullptr) {
        const ComFramesModel& model = *m_pFramesView->GetModel();
        const int nFirst = GetSettings().m_nFirstPort;
        const int nSecond = GetSettings().m_nSecondPort;
        m_wndStatusBar->ShowFrameCounts(nFirst, model.GetCounts(static_cast<uint8_t>(nFirst)),
                                        nSecond, model.GetCounts(static_cast<uint8_t>(nSecond)),
                                        model.IsModbus());
    }
}

void CMainFrame::SetDisplayMode(int nMode) {
    for (const SDisplayCommand& command : kDisplayCommands)
        SetCommandChecked(command.nCommandId, command.nMode == nMode);
    GetSettings().m_strDisplay = DisplayModeWord(nMode);
    UpdateStatusBar();
}

void CMainFrame::UpdateStatusBar() {
    if (m_wndStatusBar == nullptr)
        return;
    if (IsFramesLayout()) {
        m_wndStatusBar->ShowFramesLayout();
    } else {
        m_wndStatusBar->ShowLayout(IsHorizontalLayout());
        m_wndStatusBar->HideFrameCounts();
    }
    // Without any mode checked (a settings file naming none of the three)
    // new records render as hexadecimal, so that is what the pane says.
    int nMode = DISPLAY_HEX;
    for (const SDisplayCommand& command : kDisplayCommands) {
        if (IsCommandChecked(command.nCommandId))
            nMode = command.nMode;
    }
    m_wndStatusBar->ShowDisplayMode(nMode);
    m_wndStatusBar->ShowBufferFill(GetCount());
    ShowCaptureState();
}

bool CMainFrame::IsCaptureRunning() const {
    return m_bCaptureCreated && !m_bStopChosen && IsAnyPortOpen();
}

void CMainFrame::ShowCaptureState() {
    if (!m_bCaptureCreated || m_bClosed || m_wndStatusBar == nullptr)
        return;
    for (int nInterface : {1, 2})
        m_wndStatusBar->ShowPortState(nInterface, GetPortState(nInterface), m_strLoadedPath);
    const bool bRunning = IsCaptureRunning();
    m_wndStatusBar->ShowCaptureState(!bRunning);
    // A start that opened no port, or a loaded file, is no running capture:
    // the menu says so, and choosing Stop then starts one.
    if (QAction* pStop = FindCommand(ID_CAPTURE_STOP))
        CMenuBuilder::SetChecked(pStop, !bRunning);
    UpdateCaption();
}

QString CMainFrame::ModuleText(int nId) const {
    return ToQString(m_module.LoadString(nId));
}

void CMainFrame::RecheckSelectionSpan() {
    if (m_wndStatusBar != nullptr &&
        !m_wndStatusBar->GetPaneText(EStatusPane::SelectionSpan).isEmpty())
        ShowSelectionSpan();
}

void CMainFrame::ShowSelectionSpan() {
    if (m_wndStatusBar == nullptr)
        return;
    const CCaptureView* pView = ActiveView();
    CSelectionSpan span;
    if (pView != nullptr && GetSelectionSpan(*pView, GetSettings().m_nTimeBase, span))
        m_wndStatusBar->ShowSelectionSpan(span);
    else
        m_wndStatusBar->ClearSelectionSpan();
}

void CMainFrame::ShowViewBehind() {
    if (m_wndStatusBar == nullptr)
        return;
    // Said only once the view has lagged for a while: records that wait a
    // tick or two for their display are not worth a flickering count.
    const int nBehind = GetCount() - GetShown();
    m_nBehindTicks = nBehind > 0 ? m_nBehindTicks + 1 : 0;
    m_wndStatusBar->ShowViewBehind(m_nBehindTicks >= kBehindTicks ? nBehind : 0);
}

QString CMainFrame::GetPaneText(EStatusPane ePane) const {
    return m_wndStatusBar != nullptr ? m_wndStatusBar->GetPaneText(ePane) : QString();
}

QAction* CMainFrame::FindCommand(int nId) const {
    const auto it = m_actions.find(nId);
    return it != m_actions.end() ? it->second : nullptr;
}

bool CMainFrame::IsCommandChecked(int nCommandId) {
    if (nCommandId == ID_CAPTURE_STOP)
        return m_bStopChosen;
    const QAction* pAction = FindCommand(nCommandId);
    return pAction != nullptr && pAction->isChecked();
}

void CMainFrame::SetCommandChecked(int nCommandId, bool bChecked) {
    if (nCommandId == ID_CAPTURE_STOP) {
        m_bStopChosen = bChecked;
        if (QAction* pStop = FindCommand(ID_CAPTURE_STOP))
            CMenuBuilder::SetChecked(pStop, !IsCaptureRunning());
        return;
    }
    if (QAction* pAction = FindCommand(nCommandId))
        CMenuBuilder::SetChecked(pAction, bChecked);
}

// ---------------------------------------------------------------- host

bool CMainFrame::PostToUi(std::function<void()> task) {
    QCoreApplication::postEvent(this, new CTaskEvent(std::move(task)));
    return true;
}

bool CMainFrame::event(QEvent* pEvent) {
    if (pEvent->type() == CTaskEvent::TaskType()) {
        auto* pTask = static_cast<CTaskEvent*>(pEvent);
        // Moved out first: the task may open a message box whose loop
        // delivers further events before this one is done.
        std::function<void()> task = std::move(pTask->m_task);
        if (task)
            task();
        return true;
    }
    return QMainWindow::event(pEvent);
}

std::string CMainFrame::LoadString(int nStringId) {
    return m_module.LoadString(nStringId);
}

void CMainFrame::ShowMessage(int nStringId) {
    ShowMessageBox(ToQString(m_module.LoadString(nStringId)));
}

void CMainFrame::ShowMessageText(const std::string& strText) {
    ShowMessageBox(ToQString(strText));
}

void CMainFrame::ShowMessageBox(const QString& strText, QMessageBox::Icon eIcon) {
    // Once SIGTERM or its like has come the window is about to close, and a
    // box would only hold it up.
    if (CSignalCloser::IsCloseRequested())
        return;
    QMessageBox box(eIcon, m_strAppName.isEmpty() ? QStringLiteral("Vomar") : m_strAppName, strText,
                    QMessageBox::Ok, isVisible() ? this : nullptr);
    box.exec();
}

CCaptureView* CMainFrame::ActiveView() {
    if (IsHorizontalLayout())
        return m_pEditView;
    if (IsFramesLayout())
        return m_pFramesView;
    return m_pListView;
}

void CMainFrame::ClearView(bool bKeep) {
    if (CCaptureView* pView = ActiveView())
        pView->ClearView(bKeep);
    RecheckSelectionSpan();
}

void CMainFrame::AppendRecords(const ComRecord* pRecords, int nCount) {
    // Every chunk the capture hands over is shown at once, and brought into
    // sight while the view follows: the last row of the table, the end of
    // the text.
    if (CCaptureView* pView = ActiveView()) {
        pView->AppendRecords(pRecords, nCount);
        pView->ShowNewest();
    }
    RecheckSelectionSpan();
}

void CMainFrame::ScrollToEnd() {
    if (CCaptureView* pView = ActiveView())
        pView->ShowNewest();
}

void CMainFrame::OnRunStart() {
    // The new run's clock starts again, and its answers belong to its own
    // requests.
    if (m_pFramesView != nullptr && IsFramesLayout())
        m_pFramesView->EndRun();
}

void CMainFrame::StartTimer(int nIntervalMs) {
    m_timer.start(nIntervalMs);
}

void CMainFrame::StopTimer() {
    m_timer.stop();
}

// ---------------------------------------------------------------- closing

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    // Closing from inside a modal loop would pull the capture away under
    // the handler that opened it: the modal windows go first, and the frame
    // closes once the program is back in its main loop.
    if (CloseModalWindows()) {
        pEvent->ignore();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (m_bCaptureCreated && !m_bClosed)
        ShutDown();
    pEvent->accept();
}

void CMainFrame::ShutDown() {
    m_bClosed = true;
    OnClose();
}
