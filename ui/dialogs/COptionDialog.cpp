/*
 * Gives option dialogs access to the caller's record and a help button binding. Settings()
 * dereferences m_pSettings unchecked, so it must be set first.
 */
#include "ui/dialogs/COptionDialog.h"

#include "res/ResourceIds.h"
#include "settings/CSettings.h"

COptionDialog::COptionDialog(const CResourceModule& module, int nTemplateId, QWidget* pParent)
    : CModuleDialog(module, nTemplateId, pParent) {}

CSettings& COptionDialog::Settings() const {
    return *m_pSettings;
}

void COptionDialog::BindHelpButton() {
    BindCommand(IDC_HELP_BUTTON, [this] { ShowHelpText(); });
}
