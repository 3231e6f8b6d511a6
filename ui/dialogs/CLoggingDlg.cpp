#include "ui/dialogs/CLoggingDlg.h"

#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "ui/dialogs/CDataExchange.h"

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
    const QFileInfo current(QFile::decodeName(Settings().GetLogFilePath().c_str()));
    if (current.dir().exists())
        dialog.setDirectory(current.dir());
    dialog.selectFile(QStringLiteral("VomarLog.txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    strPath = QFile::encodeName(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath())
                  .toStdString();
    return true;
}
