#pragma once
#include "res/ResourceIds.h"
#include "ui/dialogs/COptionDialog.h"

// The language of the user interface, taken at the next start.
class CLanguageDlg : public COptionDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = IDD_LANGUAGE;

    explicit CLanguageDlg(const CResourceModule& module, QWidget* pParent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
};
