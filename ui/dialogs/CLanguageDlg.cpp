/*
 * Shows the stored language as one of two radio buttons and writes the chosen one back on OK. Any
 * stored name other than "Deutsch" shows as English.
 */
#include "ui/dialogs/CLanguageDlg.h"

#include "res/ResourceIds.h"
#include "settings/CSettings.h"

#include <QRadioButton>

CLanguageDlg::CLanguageDlg(const CResourceModule& module, QWidget* pParent)
    : COptionDialog(module, kTemplateId, pParent) {}

bool CLanguageDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    // Only the exact name counts; "deutsch" is not German.
    const bool bDeutsch = Settings().m_strLanguage == "Deutsch";
    CheckRadioGroup(IDC_LANGUAGE_DEUTSCH, bDeutsch ? 0 : 1);
    return true;
}

void CLanguageDlg::OnOK() {
    auto isChecked = [this](int nId) {
        auto* pRadio = GetDlgItemAs<QRadioButton>(nId);
        return pRadio && pRadio->isChecked();
    };
    // With neither radio checked, or neither in the form, the stored language stays as it is.
    if (isChecked(IDC_LANGUAGE_DEUTSCH))
        Settings().m_strLanguage = "Deutsch";
    if (isChecked(IDC_LANGUAGE_ENGLISH))
        Settings().m_strLanguage = "English";
    EndDialog(IDOK);
}
