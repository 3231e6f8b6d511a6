#pragma once
#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CDataExchange;
class CResourceModule;
class QRadioButton;

// A modal dialog whose form, template nTemplateId, comes from the language
// module. Controls are found by the number in their "id" property. Radio
// buttons form groups in the form's order: a control whose "group" property
// is true starts a new group, and the radio buttons from there to the next
// such control belong together.
//
// The members move between the dialog and its controls in DoDataExchange;
// OK validates through it and Cancel, Escape and the close box write
// nothing.
class CModuleDialog : public QDialog {
    Q_OBJECT

  public:
    CModuleDialog(const CResourceModule& module, int nTemplateId, QWidget* pParent = nullptr);
    ~CModuleDialog() override;

    // Loads the form, runs OnInitDialog and the dialog; IDOK or IDCANCEL,
    // or -1 without showing anything when the module has no usable form.
    int DoModal();
    // Builds the form into the dialog once; false when the module has none.
    bool LoadTemplate();
    bool IsTemplateLoaded() const { return m_bTemplateLoaded; }
    int GetTemplateId() const { return m_nTemplateId; }

    QWidget* GetDlgItem(int nId) const;
    template <class T> T* GetDlgItemAs(int nId) const { return dynamic_cast<T*>(GetDlgItem(nId)); }

    // The radio group starting at nFirstId, in form order; empty when
    // nFirstId is no radio button.
    std::vector<QRadioButton*> GetRadioGroup(int nFirstId) const;
    // Checks button nIndex of that group and clears the others; an index
    // outside the group clears all.
    void CheckRadioGroup(int nFirstId, int nIndex);

    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange& dx);
    virtual void OnOK();
    virtual void OnCancel();

    // Runs DoDataExchange in the given direction; false when a field was
    // bad (its prompt has been shown and the focus put on it).
    bool UpdateData(bool bSaveAndValidate);
    void EndDialog(int nResult);
    // Binds the button nId to a handler.
    void BindCommand(int nId, std::function<void()> handler);
    // A message box over this dialog with Windows-1252 text and an OK
    // button.
    void MessageBox(const std::string& strText);
    // Opens the help text dialog; help buttons call this.
    void ShowHelpText();

    void accept() override;
    void reject() override;

    const CResourceModule& m_module;

  private:
    void BindButtons();

    int m_nTemplateId;
    bool m_bTemplateLoaded = false;
    std::map<int, QWidget*> m_controls;
    std::vector<std::vector<QRadioButton*>> m_radioGroups;
    std::map<int, std::function<void()>> m_commands;
};
