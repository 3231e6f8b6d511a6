// The main frame's command table and its command handlers: display mode,
// stop, clear, the option dialogs, printing, line events and find, and the
// Save and Load commands with their file chooser and the one overwrite
// prompt for both files written, and Export for Wireshark.
#include "ui/shell/CMainFrame.h"

#include "core/CaptureFile.h"
#include "core/CaptureRecordCheck.h"
#include "core/FrameExport.h"
#include "core/FrameSettings.h"
#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/CSerialDeviceMap.h"
#include "platform/CTimeSource.h"
#include "platform/Win1252.h"
#include "platform/Win1252Qt.h"
#include "render/TimeFormat.h"
#include "render/ValueFormat.h"
#include "res/ResourceIds.h"
#include "res/Version.h"
#include "settings/CSettings.h"
#include "ui/dialogs/CBufferSizeDlg.h"
#include "ui/dialogs/CFramesDlg.h"
#include "ui/dialogs/CHelpTextDlg.h"
#include "ui/dialogs/CLanguageDlg.h"
#include "ui/dialogs/CLoggingDlg.h"
#include "ui/dialogs/CPortSettingsDlg.h"
#include "ui/dialogs/CTimeBaseDlg.h"
#include "ui/dialogs/CTriggerDlg.h"
#include "ui/dialogs/FileChooserFolder.h"
#include "ui/dialogs/FileFailureText.h"
#include "ui/print/CPrintCommands.h"
#include "ui/shell/CSignalCloser.h"
#include "ui/views/CCaptureView.h"
#include "ui/views/CFindBar.h"
#include "ui/views/ViewSearch.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <span>
#include <sys/stat.h>

// ---------------------------------------------------------------- table

std::span<const CMainFrame::SCommand> CMainFrame::GetCommandTable() {
    // In the order of the menu; the application object's commands (layout,
    // about) come through SetAppCommands.
    static constexpr SCommand kCommands[] = {
        {ID_CAPTURE_SAVE, [](CMainFrame& frame) { frame.OnSaveCapture(); }},
        {ID_CAPTURE_LOAD, [](CMainFrame& frame) { frame.OnLoadCapture(); }},
        {ID_EXPORT_PCAPNG, [](CMainFrame& frame) { frame.OnExportPcapng(); }},
        {ID_FILE_PRINT, [](CMainFrame& frame) { frame.OnFilePrint(); }},
        {ID_FILE_PRINT_SETUP, [](CMainFrame& frame) { frame.OnFilePrintSetup(); }},
        {ID_FILE_PRINT_PREVIEW, [](CMainFrame& frame) { frame.OnFilePrintPreview(); }},
        {ID_APP_EXIT, [](CMainFrame& frame) { frame.OnAppExit(); }},
        {ID_EDIT_COPY, [](CMainFrame& frame) { frame.OnEditCopy(); }},
        {ID_EDIT_SELECT_ALL, [](CMainFrame& frame) { frame.OnEditSelectAll(); }},
        {ID_CAPTURE_STOP, [](CMainFrame& frame) { frame.OnStop(); }},
        {ID_EDIT_CLEAR_ALL, [](CMainFrame& frame) { frame.OnEditClearAll(); }},
        {ID_CAPTURE_CLEAR, [](CMainFrame& frame) { frame.OnClearCapture(); }},
        {ID_TRIGGER_SETTINGS, [](CMainFrame& frame) { frame.OnTriggerSettings(); }},
        {ID_LOGGING, [](CMainFrame& frame) { frame.OnLogging(); }},
        {ID_DISPLAY_HEX, [](CMainFrame& frame) { frame.OnDisplayHex(); }},
        {ID_DISPLAY_PURE_HEX, [](CMainFrame& frame) { frame.OnDisplayPureHex(); }},
        {ID_DISPLAY_ASCII, [](CMainFrame& frame) { frame.OnDisplayAscii(); }},
        {ID_TIME_BASE, [](CMainFrame& frame) { frame.OnTimeBase(); }},
        {ID_NEXT_LINE_EVENT, [](CMainFrame& frame) { frame.OnNextLineEvent(); }},
        {ID_PREV_LINE_EVENT, [](CMainFrame& frame) { frame.OnPrevLineEvent(); }},
        {ID_FIND, [](CMainFrame& frame) { frame.OnFind(); }},
        {ID_FIND_NEXT, [](CMainFrame& frame) { frame.OnFindNext(); }},
        {ID_FIND_PREV, [](CMainFrame& frame) { frame.OnFindPrev(); }},
        {ID_PORT_SETTINGS, [](CMainFrame& frame) { frame.OnPortSettings(); }},
        {ID_BUFFER_SIZE, [](CMainFrame& frame) { frame.OnBufferSize(); }},
        {ID_FRAME_SETTINGS, [](CMainFrame& frame) { frame.OnFrameSettings(); }},
        {ID_LANGUAGE, [](CMainFrame& frame) { frame.OnLanguage(); }},
        {ID_HELP_TEXT, [](CMainFrame& frame) { frame.OnHelpText(); }},
    };
    return kCommands;
}

const CMainFrame::SCommand* CMainFrame::FindFrameCommand(int nId) {
    for (const SCommand& command : GetCommandTable()) {
        if (command.nId == nId)
            return &command;
    }
    return nullptr;
}

bool CMainFrame::IsCommandHandled(int nId) const {
    return FindFrameCommand(nId) != nullptr || m_appCommands.count(nId) != 0;
}

void CMainFrame::OnCommand(int nId) {
    if (const SCommand* pCommand = FindFrameCommand(nId)) {
        pCommand->pHandler(*this);
        return;
    }
    const auto it = m_appCommands.find(nId);
    if (it != m_appCommands.end() && it->second)
        it->second();
}

// ---------------------------------------------------------------- capture

void CMainFrame::OnDisplayHex() {
    SetDisplayMode(DISPLAY_HEX);
}

void CMainFrame::OnDisplayPureHex() {
    SetDisplayMode(DISPLAY_PURE_HEX);
}

void CMainFrame::OnDisplayAscii() {
    SetDisplayMode(DISPLAY_ASCII);
}

void CMainFrame::OnStop() {
    // The command follows its check mark, which says whether a capture runs:
    // when none does, whatever stopped it, Stop starts a new run.
    if (!IsCaptureRunning()) {
        // Readers left by a start that opened no port, or waiting for
        // devices that went away, end first.
        if (!m_bStopChosen)
            ClosePorts();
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

void CMainFrame::OnAppExit() {
    close();
}

void CMainFrame::OnEditCopy() {
    if (CCaptureView* pView = ActiveView())
        pView->CopySelection();
}

void CMainFrame::OnEditSelectAll() {
    if (CCaptureView* pView = ActiveView())
        pView->SelectAllRecords();
}

// ---------------------------------------------------------------- dialogs

namespace {

// Runs a dialog that edits the settings record; true when it was confirmed.
template <class TDialog>
bool RunOptionDialog(const CResourceModule& module, QWidget* pParent, CSettings& settings) {
    TDialog dlg(module, pParent);
    dlg.m_pSettings = &settings;
    return dlg.DoModal() == IDOK;
}

} // namespace

void CMainFrame::OnBufferSize() {
    // Even the same size starts a new capture in freshly made buffers.
    if (RunOptionDialog<CBufferSizeDlg>(m_module, this, GetSettings()))
        ClearCapture(false);
}

void CMainFrame::OnTimeBase() {
    // Records taken in from now on carry the new time base.
    if (RunOptionDialog<CTimeBaseDlg>(m_module, this, GetSettings()))
        ShowSelectionSpan();
}

void CMainFrame::OnLanguage() {
    // A notice of what is to come, not a warning: nothing went wrong.
    if (RunOptionDialog<CLanguageDlg>(m_module, this, GetSettings()))
        ShowMessageBox(ModuleText(IDS_LANGUAGE_CHANGED), QMessageBox::Information);
}

void CMainFrame::OnLogging() {
    RunOptionDialog<CLoggingDlg>(m_module, this, GetSettings());
}

void CMainFrame::OnHelpText() {
    CHelpTextDlg dlg(m_module, this);
    dlg.DoModal();
}

void CMainFrame::OnPortSettings() {
    if (!RunOptionDialog<CPortSettingsDlg>(m_module, this, GetSettings()))
        return;
    // The ports reopen by the new map; the file gets it when the settings
    // are saved.
    SetSerialDeviceMap(GetSettings().m_devices);
    ClosePorts();
    OpenPortsAndCheckDrivers();
}

void CMainFrame::OnFrameSettings() {
    const int nGap = GetSettings().m_nFrameGap;
    const std::string strProtocol = GetSettings().m_strProtocol;
    if (!RunOptionDialog<CFramesDlg>(m_module, this, GetSettings()))
        return;
    if (GetSettings().m_nFrameGap == nGap && GetSettings().m_strProtocol == strProtocol)
        return;
    // Frames are made from a run's start on: as after new port settings,
    // the ports reopen in a new run, read with the new gap and protocol.
    ClosePorts();
    OpenPortsAndCheckDrivers();
}

void CMainFrame::OnTriggerSettings() {
    if (!RunOptionDialog<CTriggerDlg>(m_module, this, GetSettings()))
        return;
    // The trigger waits for its start sequence again, with the new settings.
    ResetTrigger();
    LoadTriggerSequences();
}

// ---------------------------------------------------------------- printing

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

// ---------------------------------------------------------------- search

void CMainFrame::OnNextLineEvent() {
    GoToLineEvent(true);
}

void CMainFrame::OnPrevLineEvent() {
    GoToLineEvent(false);
}

void CMainFrame::GoToLineEvent(bool bForward) {
    CCaptureView* pView = ActiveView();
    if (pView == nullptr)
        return;
    switch (JumpToLineEvent(*pView, bForward)) {
    case CSearchResult::Found:
        m_wndStatusBar->clearMessage();
        break;
    case CSearchResult::Wrapped:
        m_wndStatusBar->ShowPassingMessage(IDS_FIND_WRAPPED);
        break;
    case CSearchResult::NotFound:
        m_wndStatusBar->ShowPassingMessage(IDS_NO_LINE_EVENT);
        break;
    }
}

void CMainFrame::OnFind() {
    m_pFindBar->SetPorts(GetSettings().m_nFirstPort, GetSettings().m_nSecondPort);
    m_pFindBar->Activate();
}

void CMainFrame::OnFindNext() {
    FindSequence(true);
}

void CMainFrame::OnFindPrev() {
    FindSequence(false);
}

void CMainFrame::FindSequence(bool bForward) {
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

// ---------------------------------------------------------------- capture files

namespace {

constexpr char kBinarySuffix[] = ".BIN";
constexpr char kTextSuffix[] = ".TXT";

// Each chooser opens in the folder the last one was confirmed in, for the
// rest of the session; the first one in the home folder.
QString& LastFolder() {
    static QString s_strFolder;
    return s_strFolder;
}

// What a file chooser is for: its object name, the suffix a name typed
// without one gets, its filter, and whether it asks before replacing a file
// (the capture files' save asks itself, about both files it writes).
struct SChooserKind {
    const char* pszObjectName;
    const char* pszSuffix;
    QString strFilter;
    bool bSave;
    bool bConfirmOverwrite;
};

// Qt's own dialog, so it behaves alike on every desktop and offscreen.
bool ChooseFile(QWidget* pParent, const SChooserKind& kind, const QString& strSelect,
                std::string& strPath) {
    QFileDialog dialog(pParent);
    dialog.setObjectName(QString::fromLatin1(kind.pszObjectName));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !kind.bConfirmOverwrite);
    dialog.setAcceptMode(kind.bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open takes a name that is not there too: "Messung.txt" stands for
    // "Messung.BIN" whether or not the text file exists.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromLatin1(kind.pszSuffix));
    dialog.setNameFilter(kind.strFilter);
    dialog.setDirectory(FileChooserFolder(LastFolder()));
    dialog.selectFile(strSelect);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QFileInfo chosen(dialog.selectedFiles().first());
    LastFolder() = chosen.absolutePath();
    strPath = QFile::encodeName(chosen.absoluteFilePath()).toStdString();
    return true;
}

// The filter names both letter cases, since "Messung.TXT" is a capture file
// too on a case-sensitive file system.
bool ChooseCaptureFile(QWidget* pParent, bool bSave, const QString& strSelect,
                       std::string& strPath) {
    const SChooserKind kind{bSave ? "saveCaptureDialog" : "loadCaptureDialog", "txt",
                            QStringLiteral("Text (*.txt *.TXT)"), bSave, false};
    return ChooseFile(pParent, kind, strSelect, strPath);
}

} // namespace

bool CMainFrame::AskReplaceCaptureFiles(const std::string& strBase) {
    std::string strExisting;
    for (const char* pszSuffix : {kBinarySuffix, kTextSuffix}) {
        if (QFileInfo::exists(QFile::decodeName((strBase + pszSuffix).c_str())))
            strExisting += (strExisting.empty() ? "" : "\n") + Utf8ToWin1252(strBase + pszSuffix);
    }
    if (strExisting.empty())
        return true;
    if (CSignalCloser::IsCloseRequested())
        return false;
    QMessageBox box(
        QMessageBox::Question, m_strAppName,
        ToQString(FillArguments(m_module.LoadString(IDS_CAPTURE_REPLACE), {strExisting})),
        QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void CMainFrame::OnSaveCapture() {
    // Declining to replace existing files goes back to the chooser, with
    // the name chosen, as a save dialog's own prompt would.
    QString strSelect = QStringLiteral("Vomar.txt");
    std::string strBase;
    for (;;) {
        std::string strChosen;
        if (!ChooseCaptureFile(this, true, strSelect, strChosen))
            return;
        strBase = CaptureBaseName(strChosen);
        if (AskReplaceCaptureFiles(strBase))
            break;
        strSelect = QFile::decodeName(strChosen.c_str());
    }
    // The files get what was received up to now. The ports stay open: what
    // arrives while they are written waits for this thread in the intake
    // and joins the capture afterwards, so no byte is lost.
    DrainIntake();
    const std::span<const ComRecord> records(GetCurrentBuffer(),
                                             GetCurrentBuffer() ? size_t(GetCount()) : 0);
    CCaptureFileError error;
    if (!WriteCaptureBinary(strBase + kBinarySuffix, records, error) ||
        !WriteCaptureText(strBase + kTextSuffix, records, error)) {
        // The ports close, so the capture, with what came meanwhile, is
        // still there to be saved elsewhere.
        ClosePorts();
        ShowMessageText(CaptureFileFailureText(m_module, error));
        return;
    }
    OnCaptureSaved();
    UpdateStatusBar();
}

void CMainFrame::OnLoadCapture() {
    std::string strChosen;
    if (!ChooseCaptureFile(this, false, QStringLiteral("Vomar.txt"), strChosen))
        return;
    // The ports stay closed from here on, so nothing joins the loaded
    // records.
    DiscardCapture();
    UpdateStatusBar();
    // Only the binary companion of the chosen name is read.
    const std::string strPath = CaptureBaseName(strChosen) + kBinarySuffix;
    const std::span<ComRecord> buffer(GetCurrentBuffer(),
                                      GetCurrentBuffer() ? size_t(GetBufferSize()) : 0);
    CCaptureReadResult result;
    CCaptureFileError error;
    const bool bRead = ReadCaptureBinary(strPath, buffer, result, error);
    if (error.m_eStage == CCaptureFileError::Open ||
        error.m_eStage == CCaptureFileError::NotRegular) {
        ShowMessageText(CaptureFileFailureText(m_module, error));
        UpdateCaptureState();
        return;
    }
    // Records no capture can hold are dropped, so nothing draws them on a
    // line or saves them again under a label they do not have.
    CDamagedRecords damaged;
    const size_t nKept =
        DropDamagedRecords(buffer.first(result.nRecords), CounterFrequency(), damaged);
    // What was read stays, also after a read error part-way; the ports stay
    // closed until the capture state is applied again.
    SetLoadedCount(static_cast<int>(nKept));
    // The file was written just after its last record: its time on the
    // system clock dates the run, for an export to Wireshark.
    struct stat info {};
    const int64_t llFileMicros =
        ::stat(strPath.c_str(), &info) == 0
            ? int64_t(info.st_mtim.tv_sec) * 1'000'000 + info.st_mtim.tv_nsec / 1000
            : CTimeSource::GetWallClockMicros();
    SetRunStartWallMicros(
        LoadedRunStartMicros(llFileMicros, buffer.first(nKept), CounterFrequency()));
    m_strLoadedPath = QFile::decodeName(strPath.c_str());
    RefillView();
    UpdateStatusBar();
    // One message tells all that went wrong with the file.
    std::vector<std::string> problems;
    if (!bRead)
        problems.push_back(CaptureFileFailureText(m_module, error));
    if (damaged.Total() > 0)
        problems.push_back(FillArguments(
            m_module.LoadString(IDS_LOAD_RECORDS_DAMAGED),
            {std::to_string(damaged.Total()), Utf8ToWin1252(strPath), std::to_string(damaged.nPort),
             std::to_string(damaged.nValue), std::to_string(damaged.nTime)}));
    if (result.nLeftOut > 0)
        problems.push_back(
            FillArguments(m_module.LoadString(IDS_LOAD_RECORDS_LEFT_OUT),
                          {std::to_string(result.nLeftOut), std::to_string(GetBufferSize())}));
    std::string strText;
    for (const std::string& strProblem : problems)
        strText += (strText.empty() ? "" : "\n\n") + strProblem;
    if (!strText.empty())
        ShowMessageText(strText);
}

// ---------------------------------------------------------------- Wireshark

void CMainFrame::OnExportPcapng() {
    // The records Save Capture would write, with what arrived so far.
    DrainIntake();
    if (GetCurrentBuffer() == nullptr || GetCount() == 0) {
        ShowMessageBox(ModuleText(IDS_EXPORT_NOTHING), QMessageBox::Information);
        return;
    }
    // A loaded capture suggests its own name.
    const QString strSelect =
        (m_strLoadedPath.isEmpty() ? QStringLiteral("Vomar")
                                   : QFileInfo(m_strLoadedPath).completeBaseName()) +
        QStringLiteral(".pcapng");
    const SChooserKind kind{"exportPcapngDialog", "pcapng", ModuleText(IDS_EXPORT_FILTER), true,
                            true};
    std::string strPath;
    if (!ChooseFile(this, kind, strSelect, strPath))
        return;
    // The chooser's own loop took records in, and may have swapped buffers:
    // the records are taken now. The ports stay open; what arrives while the
    // file is written waits in the intake, as for a save.
    DrainIntake();
    const std::span<const ComRecord> records(GetCurrentBuffer(),
                                             GetCurrentBuffer() ? size_t(GetCount()) : 0);
    if (records.empty()) {
        ShowMessageBox(ModuleText(IDS_EXPORT_NOTHING), QMessageBox::Information);
        return;
    }
    const CSettings& settings = GetSettings();
    const std::vector<SPcapngPort> ports =
        FrameExportPorts(records, LineParamsFromSettings(settings));
    uint64_t nPackets = 0;
    CCaptureFileError error;
    if (!ExportFramesFile(strPath, records, FrameOptionsFromSettings(settings, CounterFrequency()),
                          std::string("vomar ") + kVomarVersion, ports, GetRunStartWallMicros(),
                          nPackets, error)) {
        ShowMessageText(CaptureFileFailureText(m_module, error));
        return;
    }
    m_wndStatusBar->ShowPassingMessage(ToQString(FillArguments(
        m_module.LoadString(IDS_EXPORT_DONE), {std::to_string(nPackets), Utf8ToWin1252(strPath)})));
}
