/*
 * Shows the stored record limit in units of 1024 and writes it back on OK. A failed exchange
 * returns before the settings are touched.
 */
#include "ui/dialogs/CBufferSizeDlg.h"

#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "ui/dialogs/CDataExchange.h"

CBufferSizeDlg::CBufferSizeDlg(const CResourceModule& module, QWidget* pParent)
    : COptionDialog(module, kTemplateId, pParent) {
    BindHelpButton();
}

bool CBufferSizeDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    // A size of 65535 records shows as 63: whole units, rounded down.
    m_nSize = static_cast<uint32_t>(Settings().m_nMaxBuffer / 1024);
    UpdateData(false);
    return true;
}

void CBufferSizeDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_BUFFER_SIZE, m_nSize);
    DDV_MinMaxUInt(dx, m_nSize, kMinSize, kMaxSize);
}

void CBufferSizeDlg::OnOK() {
    if (!UpdateData(true))
        return;
    // The range check caps the product at 1000 * 1024 = 1024000, which fits an int; 63 is stored
    // as 64512.
    Settings().m_nMaxBuffer = static_cast<int>(m_nSize * 1024);
    EndDialog(IDOK);
}
