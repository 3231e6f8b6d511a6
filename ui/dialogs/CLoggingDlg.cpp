#include "ui/dialogs/CLoggingDlg.h"

#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "ui/dialogs/CDataExchange.h"
#include "ui/dialogs/FileChooserFolder.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <cstdio>

CLoggingDlg::CLoggingDlg(const CResourceModule& module, QWidget* pParent)
    : COptionDialog(module, kTemplateId, pParent) {
    BindHelpButton();
}

bool CLoggingDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    m_nLogOnOverflow = Settings().m_bLogOnOverflow;
    m_nLogOnTrigger = Settings().m_bLogOnTrigger;
    m_nLoggingEnable = Settings().m_bLoggingEnable;
    UpdateData(false);
    return true;
}

void CLoggingDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, IDC_LOG_ON_OVERFLOW, m_nLogOnOverflow);
    DDX_Check(dx, IDC_LOG_ENABLED, m_nLoggingEnable);
    DDX_Check(dx, IDC_LOG_ON_TRIGGER, m_nLogOnTrigger);
}

void CLoggingDlg::OnOK() {
    UpdateData(true);
    CSettings& settings = Settings();
    settings.m_bLoggingEnable = m_nLoggingEnable;
    std::string strPath;
    if (m_nLoggingEnable != 0 && ChooseLogFile(strPath)) {
        // The confirmed file starts empty: the next log writes a new one.
        // A file that is not there is fine.
        std::remove(strPath.c_str());
        settings.m_strLogFile = strPath;
        settings.m_bLogOnOverflow = m_nLogOnOverflow;
        settings.m_bLogOnTrigger = m_nLogOnTrigger;
    }
    EndDialog(IDOK);
}

bool CLoggingDlg::ChooseLogFile(std::string& strPath) {
    // Qt's own dialog, so it looks and behaves the same on every desktop;
    // it asks before an existing file is chosen.
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("logFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilter(QStringLiteral("Text (*.txt)"));
    // The folder of the log file confirmed last, a name from the root as
    // this chooser stores it; the default name, which lies beside the
    // settings, is no choice of the user's.
    QString strLast;
    const std::string& strLog = Settings().m_strLogFile;
    if (!strLog.empty() && strLog.front() == '/') {
        strLast = QFileInfo(QFile::decodeName(strLog.c_str())).absolutePath();
        if (strLast == QFileInfo(QFile::decodeName(Settings().GetPath().c_str())).absolutePath())
            strLast.clear();
    }
    dialog.setDirectory(FileChooserFolder(strLast));
    dialog.selectFile(QStringLiteral("VomarLog.txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    strPath = QFile::encodeName(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath())
                  .toStdString();
    return true;
}
