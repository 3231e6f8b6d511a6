#pragma once
#include "ui/CModuleDialog.h"

class CMainFrame;
class CSettings;

// The option dialogs that edit the main frame's settings record: the
// caller sets the frame before DoModal, and OnOK writes the record; nothing
// reaches the settings file until the frame saves it.
class COptionDialog : public CModuleDialog {
    Q_OBJECT

  public:
    COptionDialog(const CResourceModule& module, int nTemplateId, QWidget* pParent = nullptr);

    CMainFrame* m_pMainFrame = nullptr;

  protected:
    CSettings& Settings() const;
    // Binds the help button 1047 to the help text.
    void BindHelpButton();
};
