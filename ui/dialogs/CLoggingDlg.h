#pragma once
#include "ui/dialogs/COptionDialog.h"

#include "res/ResourceIds.h"
#include <string>

// Automatic logging: on or off, when to log, and the log file, chosen on OK
// while logging is on.
class CLoggingDlg : public COptionDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = IDD_LOGGING;

    explicit CLoggingDlg(const CResourceModule& module, QWidget* pParent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnOK() override;

    // The log file chooser: the full path of the file confirmed, in the
    // file system's encoding; false when the operator cancelled.
    bool ChooseLogFile(std::string& strPath);

    int m_nLogOnOverflow = 0;
    int m_nLoggingEnable = 0;
    int m_nLogOnTrigger = 0;
};
