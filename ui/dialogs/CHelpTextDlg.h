#pragma once
#include "ui/dialogs/CModuleDialog.h"

#include "res/ResourceIds.h"
#include <cstddef>
#include <string>

// Shows the help text file of the module's language (IDS_HELP_FILE_NAME)
// from the executable's directory in the multi-line edit IDC_HELP_TEXT. A
// file that does not open gives IDS_FILE_OPEN_ERROR with the cause (a
// directory too), one that is no regular file IDS_NOT_REGULAR_FILE, and the
// dialog opens empty. Of a file beyond kMaxHelpFileBytes the whole lines
// within the bound are shown, after IDS_HELP_FILE_CUT says so.
class CHelpTextDlg : public CModuleDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = IDD_HELP_TEXT;
    // Some hundred times the help files' size, and little enough to show
    // at once.
    static constexpr size_t kMaxHelpFileBytes = 4 * 1024 * 1024;

    explicit CHelpTextDlg(const CResourceModule& module, QWidget* pParent = nullptr);

    // The file the dialog reads: the directory of strHelpFilePath (up to its
    // last '/') joined with IDS_HELP_FILE_NAME, or IDS_HELP_FILE_NAME alone
    // when the path has no directory.
    std::string HelpFileName() const;

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

    // The application's help-file path, whose directory holds the help
    // files; until it is set, the executable's own path. User-interface
    // thread only.
    static void SetHelpFilePath(std::string strPath);

    std::string m_strText; // Windows-1252, lines ending in "\r\n"
    std::string m_strHelpFilePath;

  private:
    static std::string s_strHelpFilePath;
};
