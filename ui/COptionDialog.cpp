/*
 * Gives option dialogs common access to the main frame's settings and the help text.
 */
#include "ui/COptionDialog.h"

#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "ui/CMainFrame.h"

COptionDialog::COptionDialog(const CResourceModule& module, int nTemplateId, QWidget* pParent)
    : CModuleDialog(module, nTemplateId, pParent) {}

CSettings& COptionDialog::Settings() const {
    // m_pMainFrame is still null during construction, so constructors cannot call this.
    return m_pMainFrame->GetSettings();
}

void COptionDialog::BindHelpButton() {
    OnCommand(IDC_HELP_BUTTON, [this] { ShowHelpText(); });
}
