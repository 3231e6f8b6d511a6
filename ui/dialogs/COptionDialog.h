#pragma once
#include "ui/dialogs/CModuleDialog.h"

class CSettings;

// The dialogs that edit the settings record: the caller sets m_pSettings
// before DoModal, and OnOK writes the record; nothing reaches the settings
// file until the main frame saves it.
class COptionDialog : public CModuleDialog {
    Q_OBJECT

  public:
    COptionDialog(const CResourceModule& module, int nTemplateId, QWidget* pParent = nullptr);

    // The record the dialog edits; set before DoModal, not owned.
    CSettings* m_pSettings = nullptr;

  protected:
    CSettings& Settings() const;
    // Binds the help button IDC_HELP_BUTTON to the help text.
    void BindHelpButton();
};
