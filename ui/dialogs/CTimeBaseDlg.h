#pragma once
#include "res/ResourceIds.h"
#include "ui/dialogs/COptionDialog.h"

// The time base of the interval since a port's previous record: one radio
// button per time base 0 to 6.
class CTimeBaseDlg : public COptionDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = IDD_TIME_BASE;

    explicit CTimeBaseDlg(const CResourceModule& module, QWidget* pParent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
};
