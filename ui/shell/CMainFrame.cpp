#include "ui/shell/CMainFrame.h"

#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/CSerialDeviceMap.h"
#include "platform/Win1252Qt.h"
#include "render/ValueFormat.h"
#include "res/ResourceIds.h"
#include "serial/CheckForceFifo.h"
#include "settings/CSettings.h"
#include "ui/dialogs/CBufferSizeDlg.h"
#include "ui/dialogs/CHelpTextDlg.h"
#include "ui/dialogs/CLanguageDlg.h"
#include "ui/dialogs/CLoggingDlg.h"
#include "ui/dialogs/CPortSettingsDlg.h"
#include "ui/dialogs/CTimeBaseDlg.h"
#include "ui/dialogs/CTriggerDlg.h"
#include "ui/print/CPrintCommands.h"
#include "ui/shell/CMenuBuilder.h"
#include "ui/shell/CSignalCloser.h"
#include "ui/shell/CSplashWnd.h"
#include "ui/shell/ModalWindows.h"
#include "ui/shell/PrintfDouble.h"
#include "ui/views/CFindBar.h"
#include "ui/views/ComChildFrame.h"
#include "ui/views/ComEditView.h"
#include "ui/views/ComListView.h"
#include "ui/views/ViewSearch.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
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

// The commands the frame itself handles.
constexpr int kFrameCommands[] = {ID_DISPLAY_HEX,
                                  ID_DISPLAY_PURE_HEX,
                                  ID_DISPLAY_ASCII,
                                  ID_CAPTURE_STOP,
                                  ID_CAPTURE_CLEAR,
                                  ID_EDIT_CLEAR_ALL,
                                  ID_APP_EXIT,
                                  ID_BUFFER_SIZE,
                                  ID_TIME_BASE,
                                  ID_LANGUAGE,
                                  ID_LOGGING,
                                  ID_HELP_TEXT,
                                  ID_PORT_SETTINGS,
                                  ID_TRIGGER_SETTINGS,
                                  ID_FILE_PRINT,
                                  ID_FILE_PRINT_SETUP,
                                  ID_FILE_PRINT_PREVIEW,
                                  ID_CAPTURE_SAVE,
                                  ID_CAPTURE_LOAD,
                                  ID_NEXT_LINE_EVENT,
                                  ID_PREV_LINE_EVENT,
                                  ID_FIND,
                                  ID_FIND_NEXT,
                                  ID_FIND_PREV};

// Each display mode's menu command and status pane text.
struct SDisplayCommand {
    int nMode;
    int nCommandId;
    int nStatusId;
};
constexpr SDisplayCommand kDisplayCommands[] = {
    {DISPLAY_HEX, ID_DISPLAY_HEX, IDS_STATUS_HEX},
    {DISPLAY_PURE_HEX, ID_DISPLAY_PURE_HEX, IDS_STATUS_PURE_HEX},
    {DISPLAY_ASCII, ID_DISPLAY_ASCII, IDS_STATUS_ASCII},
};

// The widest text a status pane shows, plus the label's own margins.
int PaneWidth(const QLabel* pLabel, const QString& strText) {
    return pLabel->fontMetrics().horizontalAdvance(strText) + 2 * pLabel->margin() + 12;
}

// A sunken status pane with its text centred.
QLabel* NewPane(QStatusBar* pStatusBar) {
    auto* pLabel = new QLabel(pStatusBar);
    pLabel->setFrameShape(QFrame::StyledPanel);
    pLabel->setFrameShadow(QFrame::Sunken);
    pLabel->setMargin(1);
    pLabel->setAlignment(Qt::AlignCenter);
    return pLabel;
}

} // namespace

CMainFrame::CMainFrame(const CResourceModule& module, const COemBitmap& bitmap,
                       std::string strSettingsPath)
    : QMainWindow(nullptr), CCaptureControl(static_cast<CCaptureHost&>(*this)), m_module(module),
      m_bitmap(bitmap), m_strSettingsPath(std::move(strSettingsPath)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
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
    auto isHandled = [this](int nCommand) {
        for (int nFrameCommand : kFrameCommands)
            if (nFrameCommand == nCommand)
                return true;
        return m_appCommands.count(nCommand) != 0;
    };
    m_actions = CMenuBuilder::Build(entries, menuBar(), this, isHandled,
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

    if (!CreateStatusBar()) {
        ShowMessage(IDS_STATUSBAR_CREATE_FAILED);
        return false;
    }

    // The find bar, under the view and hidden until asked for.
    m_pFindBar = new CFindBar([this](int nId) { return ModuleText(nId); }, this);
    m_pFindBar->SetCommands(FindCommand(ID_FIND_NEXT), FindCommand(ID_FIND_PREV));
    connect(m_pFindBar, &CFindBar::FindRequested, this, [this] { OnFindNext(true); });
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
    if (!pSettings->Load()) {
        // Said once, here: the language and the port devices read from the
        // same file fall back to their defaults without a word.
        ShowMessageBox(ToQString(m_module.LoadString(IDS_SETTINGS_UNREADABLE))
                           .arg(QFile::decodeName(m_strSettingsPath.c_str()),
                                QString::fromLocal8Bit(std::strerror(pSettings->GetLastError()))));
    }
    SetSerialDeviceMapFile(m_strSettingsPath);
    OnCreateCapture(std::move(pSettings));
    m_bCaptureCreated = true;
    CheckForceFifo(GetSettings().m_nFirstPort, GetSettings().m_nSecondPort,
                   [this](int nStringId) { ShowMessage(nStringId); });
    CSplashWnd::ShowSplashScreen(this, m_bitmap);
    return true;
}

bool CMainFrame::CreateStatusBar() {
    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("statusBar%1").arg(IDW_STATUS_BAR));
    setStatusBar(m_wndStatusBar);
    // Panes 1 to 4 are as wide as their indicator strings, for the whole run.
    static constexpr int kIndicators[5] = {0, IDS_STATUS_STOPPED, IDS_STATUS_HORIZONTAL,
                                           IDS_STATUS_PURE_HEX, IDS_STATUS_BUFFER_FILL};
    for (int nPane = 1; nPane < 5; ++nPane) {
        std::string strIndicator;
        if (!m_module.LoadString(kIndicators[nPane], strIndicator) || strIndicator.empty())
            return false;
        QLabel* pLabel = NewPane(m_wndStatusBar);
        QString strWidest = ToQString(strIndicator);
        if (nPane == 4) {
            // The formatted value may be wider than the format itself.
            const QString strFull = ToQString(PrintfDouble(strIndicator, 99999.99));
            if (strFull.size() > strWidest.size())
                strWidest = strFull;
        }
        pLabel->setFixedWidth(PaneWidth(pLabel, strWidest));
        m_wndStatusBar->addPermanentWidget(pLabel);
        m_panes[nPane] = pLabel;
    }
    // The line events of each port, as wide as the largest count needs.
    const std::string strEvents = m_module.LoadString(IDS_STATUS_LINE_EVENTS);
    for (int nPane = 5; nPane < 7; ++nPane) {
        QLabel* pLabel = NewPane(m_wndStatusBar);
        pLabel->setFixedWidth(
            PaneWidth(pLabel, ToQString(FormatMessageText(strEvents, {"99", "9999999"}))));
        m_wndStatusBar->insertPermanentWidget(nPane - 5, pLabel);
        m_panes[nPane] = pLabel;
    }
    // The time between two selected records, left in the message area.
    m_panes[7] = new QLabel(m_wndStatusBar);
    m_panes[7]->setMargin(1);
    m_wndStatusBar->addWidget(m_panes[7], 1);
    return true;
}

// ---------------------------------------------------------------- children

void CMainFrame::AddChild(ComChildFrame* pChild) {
    m_pChild = pChild;
    // The view of this layout tells the frame when its selection changes.
    for (CCaptureView* pView :
         {static_cast<CCaptureView*>(m_pEditView), static_cast<CCaptureView*>(m_pListView)})
        if (pView != nullptr)
            pView->SetSelectionHandler([this] { ShowSelectionSpan(); });
    if (m_panes[7] != nullptr)
        m_panes[7]->clear();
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
    if (m_pChild == pChild)
        m_pChild = nullptr;
    m_pMdiArea->removeSubWindow(pChild);
    delete pChild;
}

void CMainFrame::SetDocumentTitle(const std::string& strTitle) {
    if (strTitle.empty())
        setWindowTitle(m_strAppName);
    else
        setWindowTitle(m_strAppName + QStringLiteral(" - ") + ToQString(strTitle));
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
    SetCommandChecked(ID_ARRANGE_HORIZONTAL, bHorizontal);
    SetCommandChecked(ID_ARRANGE_VERTICAL, !bHorizontal);
}

void CMainFrame::UpdateStatusBar() {
    if (m_panes[1] == nullptr)
        return;
    auto text = [this](int nId) { return ToQString(m_module.LoadString(nId)); };
    m_panes[1]->setText(text(IsCaptureStopped() ? IDS_STATUS_STOPPED : IDS_STATUS_RUNNING));
    m_panes[2]->setText(text(IsHorizontalLayout() ? IDS_STATUS_HORIZONTAL : IDS_STATUS_VERTICAL));
    // Without any mode checked (a settings file naming none of the three)
    // new records render as hexadecimal, so that is what the pane says.
    int nModeText = IDS_STATUS_HEX;
    for (const SDisplayCommand& command : kDisplayCommands) {
        if (IsCommandChecked(command.nCommandId))
            nModeText = command.nStatusId;
    }
    m_panes[3]->setText(text(nModeText));
    m_panes[4]->setText(ToQString(
        PrintfDouble(m_module.LoadString(IDS_STATUS_BUFFER_FILL), GetCount() * (1.0 / 1024.0))));
    const std::string strEvents = m_module.LoadString(IDS_STATUS_LINE_EVENTS);
    const int nPorts[2] = {GetSettings().m_nFirstPort, GetSettings().m_nSecondPort};
    const int64_t nEvents[2] = {GetLineEvents(1), GetLineEvents(2)};
    for (int i = 0; i < 2; ++i)
        m_panes[5 + i]->setText(ToQString(
            FormatMessageText(strEvents, {std::to_string(nPorts[i]), std::to_string(nEvents[i])})));
}

QString CMainFrame::ModuleText(int nId) const {
    return ToQString(m_module.LoadString(nId));
}

void CMainFrame::ShowSelectionSpan() {
    const CCaptureView* pView = ActiveView();
    CSelectionSpan span;
    if (m_panes[7] == nullptr)
        return;
    if (pView == nullptr || !GetSelectionSpan(*pView, GetSettings().m_nTimeBase, span)) {
        m_panes[7]->clear();
        return;
    }
    m_panes[7]->setText(ToQString(FormatMessageText(
        m_module.LoadString(IDS_STATUS_SPAN),
        {span.strTime, std::to_string(span.nFirstPort), std::to_string(span.nLastPort)})));
}

QString CMainFrame::GetPaneText(int nPane) const {
    if (nPane == 0)
        return m_wndStatusBar != nullptr ? m_wndStatusBar->currentMessage() : QString();
    if (nPane < 0 || nPane >= kPanes || m_panes[nPane] == nullptr)
        return QString();
    return m_panes[nPane]->text();
}

QAction* CMainFrame::FindCommand(int nId) const {
    const auto it = m_actions.find(nId);
    return it != m_actions.end() ? it->second : nullptr;
}

bool CMainFrame::IsCommandChecked(int nCommandId) {
    const QAction* pAction = FindCommand(nCommandId);
    return pAction != nullptr && pAction->isChecked();
}

void CMainFrame::SetCommandChecked(int nCommandId, bool bChecked) {
    if (QAction* pAction = FindCommand(nCommandId))
        pAction->setChecked(bChecked);
}

// ---------------------------------------------------------------- commands

void CMainFrame::OnCommand(int nId) {
    switch (nId) {
    case ID_DISPLAY_HEX:
        OnDisplayHex();
        return;
    case ID_DISPLAY_PURE_HEX:
        OnDisplayPureHex();
        return;
    case ID_DISPLAY_ASCII:
        OnDisplayAscii();
        return;
    case ID_CAPTURE_STOP:
        OnStop();
        return;
    case ID_CAPTURE_CLEAR:
        OnClearCapture();
        return;
    case ID_EDIT_CLEAR_ALL:
        OnEditClearAll();
        return;
    case ID_APP_EXIT:
        close();
        return;
    case ID_BUFFER_SIZE:
        OnBufferSize();
        return;
    case ID_TIME_BASE:
        OnTimeBase();
        return;
    case ID_LANGUAGE:
        OnLanguage();
        return;
    case ID_LOGGING:
        OnLogging();
        return;
    case ID_HELP_TEXT:
        OnHelpText();
        return;
    case ID_PORT_SETTINGS:
        OnPortSettings();
        return;
    case ID_TRIGGER_SETTINGS:
        OnTriggerSettings();
        return;
    case ID_FILE_PRINT:
        OnFilePrint();
        return;
    case ID_FILE_PRINT_SETUP:
        OnFilePrintSetup();
        return;
    case ID_FILE_PRINT_PREVIEW:
        OnFilePrintPreview();
        return;
    case ID_CAPTURE_SAVE:
        OnSaveCapture();
        return;
    case ID_CAPTURE_LOAD:
        OnLoadCapture();
        return;
    case ID_NEXT_LINE_EVENT:
    case ID_PREV_LINE_EVENT:
        OnNextLineEvent(nId == ID_NEXT_LINE_EVENT);
        return;
    case ID_FIND:
        OnFind();
        return;
    case ID_FIND_NEXT:
    case ID_FIND_PREV:
        OnFindNext(nId == ID_FIND_NEXT);
        return;
    default:
        break;
    }
    const auto it = m_appCommands.find(nId);
    if (it != m_appCommands.end() && it->second)
        it->second();
}

void CMainFrame::OnDisplayHex() {
    SetDisplayMode(DISPLAY_HEX);
}

void CMainFrame::OnDisplayPureHex() {
    SetDisplayMode(DISPLAY_PURE_HEX);
}

void CMainFrame::OnDisplayAscii() {
    SetDisplayMode(DISPLAY_ASCII);
}

void CMainFrame::SetDisplayMode(int nMode) {
    for (const SDisplayCommand& command : kDisplayCommands)
        SetCommandChecked(command.nCommandId, command.nMode == nMode);
    GetSettings().m_strDisplay = DisplayModeWord(nMode);
    UpdateStatusBar();
}

void CMainFrame::OnStop() {
    if (IsCommandChecked(ID_CAPTURE_STOP)) {
        SetCommandChecked(ID_CAPTURE_STOP, false);
        UpdateCaptureState();
    } else {
        SetCommandChecked(ID_CAPTURE_STOP, true);
        UpdateCaptureState();
        ForceRefresh();
    }
    UpdateStatusBar();
}

void CMainFrame::OnEditClearAll() {
    OnClearView(false);
}

void CMainFrame::OnBufferSize() {
    CBufferSizeDlg dlg(m_module, this);
    dlg.m_pSettings = &GetSettings();
    if (dlg.DoModal() != IDOK)
        return;
    // Even the same size starts a new capture in freshly made buffers.
    ClearCapture(false);
}

void CMainFrame::OnTimeBase() {
    // Records taken in from now on carry the new time base.
    CTimeBaseDlg dlg(m_module, this);
    dlg.m_pSettings = &GetSettings();
    if (dlg.DoModal() == IDOK)
        ShowSelectionSpan();
}

void CMainFrame::OnLanguage() {
    CLanguageDlg dlg(m_module, this);
    dlg.m_pSettings = &GetSettings();
    if (dlg.DoModal() == IDOK)
        ShowMessage(IDS_LANGUAGE_CHANGED);
}

void CMainFrame::OnLogging() {
    CLoggingDlg dlg(m_module, this);
    dlg.m_pSettings = &GetSettings();
    dlg.DoModal();
}

void CMainFrame::OnHelpText() {
    CHelpTextDlg dlg(m_module, this);
    dlg.DoModal();
}

void CMainFrame::OnPortSettings() {
    CPortSettingsDlg dlg(m_module, this);
    dlg.m_pSettings = &GetSettings();
    if (dlg.DoModal() != IDOK)
        return;
    // The ports reopen by the new map; the file gets it when the settings
    // are saved.
    SetSerialDeviceMap(GetSettings().m_devices);
    ClosePorts();
    CheckForceFifo(GetSettings().m_nFirstPort, GetSettings().m_nSecondPort,
                   [this](int nStringId) { ShowMessage(nStringId); });
    UpdateCaptureState();
}

void CMainFrame::OnTriggerSettings() {
    CTriggerDlg dlg(m_module, this);
    dlg.m_pSettings = &GetSettings();
    if (dlg.DoModal() != IDOK)
        return;
    // The trigger waits for its start sequence again, with the new settings.
    ResetTrigger();
    LoadTriggerSequences();
}

void CMainFrame::OnFilePrint() {
    if (CCaptureView* pView = ActiveView())
        m_pPrint->OnFilePrint(pView->GetPrintLayout());
}

void CMainFrame::OnFilePrintSetup() {
    m_pPrint->OnFilePrintSetup();
}

void CMainFrame::OnFilePrintPreview() {
    if (CCaptureView* pView = ActiveView())
        m_pPrint->OnFilePrintPreview(pView->GetPrintLayout());
}

void CMainFrame::OnNextLineEvent(bool bForward) {
    CCaptureView* pView = ActiveView();
    if (pView == nullptr)
        return;
    switch (JumpToLineEvent(*pView, bForward)) {
    case CSearchResult::Found:
        m_wndStatusBar->clearMessage();
        break;
    case CSearchResult::Wrapped:
        m_wndStatusBar->showMessage(ModuleText(IDS_FIND_WRAPPED), 3000);
        break;
    case CSearchResult::NotFound:
        m_wndStatusBar->showMessage(ModuleText(IDS_NO_LINE_EVENT), 3000);
        break;
    }
}

void CMainFrame::OnFind() {
    m_pFindBar->SetPorts(GetSettings().m_nFirstPort, GetSettings().m_nSecondPort);
    m_pFindBar->Activate();
}

void CMainFrame::OnFindNext(bool bForward) {
    const std::vector<uint8_t> sequence = m_pFindBar->GetSequence();
    if (!m_pFindBar->isVisible() || sequence.empty()) {
        // Nothing to find yet: the bar asks for it.
        OnFind();
        return;
    }
    CCaptureView* pView = ActiveView();
    if (pView == nullptr)
        return;
    switch (FindInView(*pView, sequence, m_pFindBar->GetPort(), bForward)) {
    case CSearchResult::Found:
        m_pFindBar->SetResult(QString());
        break;
    case CSearchResult::Wrapped:
        m_pFindBar->SetResult(ModuleText(IDS_FIND_WRAPPED));
        break;
    case CSearchResult::NotFound:
        m_pFindBar->SetResult(ModuleText(IDS_FIND_NOT_FOUND));
        break;
    }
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

void CMainFrame::ShowMessageBox(const QString& strText) {
    // Once SIGTERM or its like has come the window is about to close, and a
    // box would only hold it up.
    if (CSignalCloser::IsCloseRequested())
        return;
    QMessageBox box(QMessageBox::Warning,
                    m_strAppName.isEmpty() ? QStringLiteral("Vomar") : m_strAppName, strText,
                    QMessageBox::Ok, isVisible() ? this : nullptr);
    box.exec();
}

CCaptureView* CMainFrame::ActiveView() {
    if (IsHorizontalLayout())
        return m_pEditView;
    return m_pListView;
}

void CMainFrame::ClearView(bool bKeep) {
    if (CCaptureView* pView = ActiveView())
        pView->ClearView(bKeep);
}

void CMainFrame::AppendRecords(const ComRecord* pRecords, int nCount) {
    // Every chunk the capture hands over is brought into sight at once: the
    // last row of the table, the end of the text.
    if (CCaptureView* pView = ActiveView()) {
        pView->AppendRecords(pRecords, nCount);
        pView->ScrollToEnd();
    }
}

void CMainFrame::ScrollToEnd() {
    if (CCaptureView* pView = ActiveView())
        pView->ScrollToEnd();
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
