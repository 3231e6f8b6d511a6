#pragma once
#include "ui/COptionDialog.h"

// The language of the user interface, taken at the next start.
class CLanguageDlg : public COptionDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = 145;

    explicit CLanguageDlg(const CResourceModule& module, QWidget* pParent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
};
