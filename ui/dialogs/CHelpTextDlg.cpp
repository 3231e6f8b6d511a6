/*
 * Reads the module's help file into m_strText while the dialog initialises and shows it through
 * the data exchange. SetHelpFilePath has to run before a dialog is constructed, because the
 * constructor copies the static path and HelpFileName works on that copy. OnInitDialog then opens
 * the file, reads up to the bound, cuts an oversized text and converts it line by line. A file
 * that fails to open or read is reported in a message box, and the dialog still comes up, without
 * text.
 */
#include "ui/dialogs/CHelpTextDlg.h"

#include "core/CaptureFile.h"
#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/FilePath.h"
#include "platform/RegularFile.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"
#include "settings/SettingsPath.h"
#include "ui/dialogs/CDataExchange.h"
#include "ui/dialogs/FileFailureText.h"

#include <cerrno>
#include <unistd.h>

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
    // The base call fills the edit from the still empty m_strText, so the early returns below
    // leave a blank page.
    CModuleDialog::OnInitDialog();
    // The name is Windows-1252 like every module string; the file system
    // takes UTF-8.
    const std::string strFile = Win1252ToUtf8(HelpFileName());
    const CRegularFile file = OpenRegularFile(strFile);
    if (!file.fd.IsValid()) {
        MessageBox(file.bNotRegular ? NotRegularFileText(m_module, strFile)
                                    : FileOpenFailureText(m_module, strFile, file.nError));
        return false;
    }
    // One byte beyond the bound tells a file that is larger.
    std::string strData(kMaxHelpFileBytes + 1, '\0');
    size_t nRead = 0;
    // read may deliver less than asked for, so the loop goes on until end of file or a full
    // buffer; a signal's interruption is retried.
    while (nRead < strData.size()) {
        const ssize_t n = ::read(file.fd.Get(), strData.data() + nRead, strData.size() - nRead);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            MessageBox(CaptureFileFailureText(
                m_module, CCaptureFileError{CCaptureFileError::Read, errno, strFile}));
            return false;
        }
        if (n == 0)
            break;
        nRead += static_cast<size_t>(n);
    }
    strData.resize(nRead);
    // The search starts at the last byte within the bound, so a line break exactly there keeps its
    // line. Without any line break the text is cut at the bound itself.
    if (nRead > kMaxHelpFileBytes) {
        // Up to the last whole line within the bound.
        const size_t nLineEnd = strData.rfind('\n', kMaxHelpFileBytes - 1);
        strData.resize(nLineEnd == std::string::npos ? kMaxHelpFileBytes : nLineEnd + 1);
        MessageBox(FillArguments(m_module.LoadString(IDS_HELP_FILE_CUT),
                                 {Utf8ToWin1252(strFile), std::to_string(kMaxHelpFileBytes)}));
    }
    // The files are UTF-8; the program's text is Windows-1252.
    m_strText.reserve(strData.size() + strData.size() / 16);
    for (size_t nStart = 0; nStart < strData.size();) {
        size_t nEnd = strData.find('\n', nStart);
        const size_t nNext = nEnd == std::string::npos ? strData.size() : nEnd + 1;
        if (nEnd == std::string::npos)
            nEnd = strData.size();
        // Drops the CR of a CRLF ending, so "a\r\n" and "a\n" both become "a\r\n"; a last line
        // without a break gets one too.
        if (nEnd > nStart && strData[nEnd - 1] == '\r')
            --nEnd;
        m_strText += Utf8ToWin1252(std::string_view(strData).substr(nStart, nEnd - nStart));
        m_strText += "\r\n";
        nStart = nNext;
    }
    UpdateData(false);
    return true;
}

void CHelpTextDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_HELP_TEXT, m_strText);
}
