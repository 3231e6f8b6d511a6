/*
 * Shows the stored time base as a checked radio button and, on OK, stores the checked button's
 * index in kTimeBaseRadios, so the order of that array fixes what the setting means.
 */
#include "ui/dialogs/CTimeBaseDlg.h"

#include "res/ResourceIds.h"
#include "settings/CSettings.h"

#include <QRadioButton>

CTimeBaseDlg::CTimeBaseDlg(const CResourceModule& module, QWidget* pParent)
    : COptionDialog(module, kTemplateId, pParent) {
    BindHelpButton();
}

bool CTimeBaseDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    // A stored value no button stands for (7, -1) checks none.
    const int nTimeBase = Settings().m_nTimeBase;
    for (int nValue = 0; nValue < static_cast<int>(std::size(kTimeBaseRadios)); ++nValue)
        if (auto* pRadio = GetDlgItemAs<QRadioButton>(kTimeBaseRadios[nValue]))
            pRadio->setChecked(nValue == nTimeBase);
    return true;
}

void CTimeBaseDlg::OnOK() {
    UpdateData(true);
    // With no button checked nothing is stored, and the old value stays even when no button stands
    // for it.
    for (int nValue = 0; nValue < static_cast<int>(std::size(kTimeBaseRadios)); ++nValue) {
        auto* pRadio = GetDlgItemAs<QRadioButton>(kTimeBaseRadios[nValue]);
        if (pRadio && pRadio->isChecked())
            Settings().m_nTimeBase = static_cast<int8_t>(nValue);
    }
    EndDialog(IDOK);
}
