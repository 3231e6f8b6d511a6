#include "ui/dialogs/CHelpTextDlg.h"

#include "platform/CResourceModule.h"
#include "platform/FilePath.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"
#include "settings/SettingsPath.h"
#include "ui/dialogs/CDataExchange.h"
#include "ui/dialogs/FileFailureText.h"

#include <cerrno>
#include <fstream>

std::string CHelpTextDlg::s_strHelpFilePath;

CHelpTextDlg::CHelpTextDlg(const CResourceModule& module, QWidget* pParent)
    : CModuleDialog(module, kTemplateId, pParent),
      m_strHelpFilePath(s_strHelpFilePath.empty() ? ExecutablePath() : s_strHelpFilePath) {}

void CHelpTextDlg::SetHelpFilePath(std::string strPath) {
    s_strHelpFilePath = std::move(strPath);
}

std::string CHelpTextDlg::HelpFileName() const {
    return SiblingPath(m_strHelpFilePath, m_module.LoadString(IDS_HELP_FILE_NAME));
}

bool CHelpTextDlg::OnInitDialog() {
    CModuleDialog::OnInitDialog();
    // The name is Windows-1252 like every module string; the file system
    // takes UTF-8.
    const std::string strFile = Win1252ToUtf8(HelpFileName());
    errno = 0;
    std::ifstream file(strFile);
    if (!file) {
        MessageBox(FileOpenFailureText(m_module, strFile, errno != 0 ? errno : ENOENT));
        return false;
    }
    // The files are UTF-8; the program's text is Windows-1252.
    std::string strLine;
    while (std::getline(file, strLine)) {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        m_strText += Utf8ToWin1252(strLine) + "\r\n";
    }
    UpdateData(false);
    return true;
}

void CHelpTextDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_HELP_TEXT, m_strText);
}
