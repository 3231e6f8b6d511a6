// The main frame's Save and Load commands: the file chooser, the one
// overwrite prompt for both files written, and the capture files of core/.
#include "ui/shell/CMainFrame.h"

#include "core/CaptureFile.h"
#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "platform/Win1252Qt.h"
#include "res/ResourceIds.h"
#include "ui/dialogs/FileFailureText.h"
#include "ui/shell/CMenuBuilder.h"
#include "ui/shell/CSignalCloser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <span>

namespace {

constexpr char kBinarySuffix[] = ".BIN";
constexpr char kTextSuffix[] = ".TXT";

// Each chooser opens in the folder the last one was confirmed in, for the
// rest of the session.
QString& LastFolder() {
    static QString s_strFolder;
    return s_strFolder;
}

// Qt's own dialog, so it behaves alike on every desktop and offscreen. The
// filter names both letter cases, since "Messung.TXT" is a capture file too
// on a case-sensitive file system.
bool ChooseCaptureFile(QWidget* pParent, bool bSave, const QString& strSelect,
                       std::string& strPath) {
    QFileDialog dialog(pParent);
    dialog.setObjectName(bSave ? QStringLiteral("saveCaptureDialog")
                               : QStringLiteral("loadCaptureDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The save command asks itself, about the two files it really writes.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open takes a name that is not there too: "Messung.txt" stands for
    // "Messung.BIN" whether or not the text file exists.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilter(QStringLiteral("Text (*.txt *.TXT)"));
    if (!LastFolder().isEmpty() && QDir(LastFolder()).exists())
        dialog.setDirectory(LastFolder());
    dialog.selectFile(strSelect);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QFileInfo chosen(dialog.selectedFiles().first());
    LastFolder() = chosen.absolutePath();
    strPath = QFile::encodeName(chosen.absoluteFilePath()).toStdString();
    return true;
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
    ClosePorts();
    const std::span<const ComRecord> records(GetCurrentBuffer(),
                                             GetCurrentBuffer() ? size_t(GetCount()) : 0);
    CCaptureFileError error;
    if (!WriteCaptureBinary(strBase + kBinarySuffix, records, error) ||
        !WriteCaptureText(strBase + kTextSuffix, records, error)) {
        // The ports stay closed, so the capture is still there to be saved
        // elsewhere.
        ShowMessageText(CaptureFileFailureText(m_module, error));
        return;
    }
    UpdateCaptureState();
}

void CMainFrame::OnLoadCapture() {
    std::string strChosen;
    if (!ChooseCaptureFile(this, false, QStringLiteral("Vomar.txt"), strChosen))
        return;
    OnClearCapture();
    ClosePorts();
    // Only the binary companion of the chosen name is read.
    const std::string strPath = CaptureBaseName(strChosen) + kBinarySuffix;
    const std::span<ComRecord> buffer(GetCurrentBuffer(),
                                      GetCurrentBuffer() ? size_t(GetBufferSize()) : 0);
    CCaptureReadResult result;
    CCaptureFileError error;
    const bool bRead = ReadCaptureBinary(strPath, buffer, result, error);
    if (error.m_eStage == CCaptureFileError::Open) {
        ShowMessageText(CaptureFileFailureText(m_module, error));
        UpdateCaptureState();
        return;
    }
    // What was read stays, also after a read error part-way; the ports stay
    // closed until the capture state is applied again.
    SetLoadedCount(static_cast<int>(result.nRecords));
    RefillView();
    UpdateStatusBar();
    if (!bRead)
        ShowMessageText(CaptureFileFailureText(m_module, error));
    else if (result.nLeftOut > 0)
        ShowMessageText(
            FillArguments(m_module.LoadString(IDS_LOAD_RECORDS_LEFT_OUT),
                          {std::to_string(result.nLeftOut), std::to_string(GetBufferSize())}));
}
