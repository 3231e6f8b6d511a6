/*
 * Runs a dialog built from a module form. DoModal loads the form, calls OnInitDialog and enters
 * Qt's modal loop, which ends when EndDialog passes a result to done. LoadTemplate indexes the
 * controls by id, collects the radio groups and connects the buttons, so control lookups find
 * nothing before it has run. Clicks and Qt's own accept and reject end up in the virtual OnOK and
 * OnCancel, where derived dialogs step in, and UpdateData drives their DoDataExchange.
 */
#include "ui/dialogs/CModuleDialog.h"

#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"
#include "ui/dialogs/CDataExchange.h"
#include "ui/dialogs/CHelpTextDlg.h"
#include "ui/dialogs/ModuleForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QMessageBox>
#include <QRadioButton>

CModuleDialog::CModuleDialog(const CResourceModule& module, int nTemplateId, QWidget* pParent)
    : QDialog(pParent), m_module(module), m_nTemplateId(nTemplateId) {}

CModuleDialog::~CModuleDialog() = default;

bool CModuleDialog::LoadTemplate() {
    // A second load would add the controls and connections again.
    if (m_bTemplateLoaded)
        return true;
    if (!LoadModuleForm(m_module, m_nTemplateId, this))
        return false;
    m_bTemplateLoaded = true;

    // Controls in form order: findChildren walks depth first, as the form
    // lists them.
    std::vector<QRadioButton*>* pGroup = nullptr;
    for (QWidget* pWidget : findChildren<QWidget*>()) {
        bool bHasId = false;
        const int nId = pWidget->property("id").toInt(&bHasId);
        // The first control with an id keeps it; later duplicates and ids of 0 or less cannot be
        // found by number.
        if (bHasId && nId > 0 && m_controls.count(nId) == 0)
            m_controls[nId] = pWidget;
        // The mark may sit on any widget, not just a radio: it closes the current group, and the
        // next radio button opens a new one.
        if (pWidget->property("group").toBool())
            pGroup = nullptr;
        auto* pRadio = dynamic_cast<QRadioButton*>(pWidget);
        if (pRadio == nullptr)
            continue;
        if (pGroup == nullptr) {
            m_radioGroups.emplace_back();
            pGroup = &m_radioGroups.back();
        }
        pGroup->push_back(pRadio);
    }
    // Each group is exclusive on its own, whatever widget holds it. The
    // buttons stay auto-exclusive, as radio buttons are: the button group
    // takes the exclusion over, and Qt announces a radio button that is not
    // auto-exclusive as a check box.
    for (std::vector<QRadioButton*>& group : m_radioGroups) {
        auto* pButtons = new QButtonGroup(this);
        for (QRadioButton* pRadio : group)
            pButtons->addButton(pRadio);
    }
    BindButtons();
    return true;
}

void CModuleDialog::BindButtons() {
    for (const auto& [nId, pWidget] : m_controls) {
        auto* pButton = dynamic_cast<QAbstractButton*>(pWidget);
        if (pButton == nullptr)
            continue;
        // A plain copy, because a lambda cannot portably capture a structured binding before
        // C++20.
        const int nButton = nId;
        // The handler is looked up at the click, so BindCommand may be called before the form is
        // loaded, as constructors do. A button without a handler does nothing.
        connect(pButton, &QAbstractButton::clicked, this, [this, nButton] {
            if (nButton == IDOK)
                OnOK();
            else if (nButton == IDCANCEL)
                OnCancel();
            else if (auto it = m_commands.find(nButton); it != m_commands.end())
                it->second();
        });
    }
}

int CModuleDialog::DoModal() {
    if (!LoadTemplate())
        return -1;
    // False from OnInitDialog means no default focus is wanted; the dialog takes it itself unless
    // a control already has it.
    if (!OnInitDialog() && focusWidget() == nullptr)
        setFocus();
    return exec();
}

QWidget* CModuleDialog::GetDlgItem(int nId) const {
    auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

// An id in the middle of a group gives the rest of the group from that button on. For an id that
// is no radio button pFirst is null, which matches no entry.
std::vector<QRadioButton*> CModuleDialog::GetRadioGroup(int nFirstId) const {
    auto* pFirst = GetDlgItemAs<QRadioButton>(nFirstId);
    for (const std::vector<QRadioButton*>& group : m_radioGroups) {
        for (size_t n = 0; n < group.size(); ++n)
            if (group[n] == pFirst)
                return {group.begin() + static_cast<std::ptrdiff_t>(n), group.end()};
    }
    return {};
}

void CModuleDialog::CheckRadioGroup(int nFirstId, int nIndex) {
    const std::vector<QRadioButton*> group = GetRadioGroup(nFirstId);
    if (group.empty())
        return;
    // An exclusive group never lets go of its last checked button; none
    // checked is a state of its own here.
    QButtonGroup* pButtons = group.front()->group();
    // While exclusion is off the loop can clear the checked button too, so index -1 leaves the
    // group with none checked. Switching it back on checks nothing by itself.
    if (pButtons)
        pButtons->setExclusive(false);
    for (size_t n = 0; n < group.size(); ++n)
        group[n]->setChecked(static_cast<int>(n) == nIndex);
    if (pButtons)
        pButtons->setExclusive(true);
}

bool CModuleDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CModuleDialog::DoDataExchange(CDataExchange&) {}

// A failed validation keeps the dialog open.
void CModuleDialog::OnOK() {
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CModuleDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool CModuleDialog::UpdateData(bool bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(dx);
    return !dx.HasFailed();
}

void CModuleDialog::EndDialog(int nResult) {
    done(nResult);
}

// A second binding for the same id replaces the first.
void CModuleDialog::BindCommand(int nId, std::function<void()> handler) {
    m_commands[nId] = std::move(handler);
}

void CModuleDialog::MessageBox(const std::string& strText) {
    QString strCaption = QString::fromStdString(Win1252ToUtf8(m_module.LoadString(IDR_MAINFRAME)));
    if (strCaption.isEmpty())
        strCaption = QStringLiteral("Vomar");
    QMessageBox box(QMessageBox::Warning, strCaption,
                    QString::fromStdString(Win1252ToUtf8(strText)), QMessageBox::Ok, this);
    box.exec();
}

void CModuleDialog::ShowHelpText() {
    CHelpTextDlg dlg(m_module);
    dlg.DoModal();
}

// Qt calls accept and reject by itself, reject for Escape and the close box. EndDialog uses done,
// which calls neither, so this does not recurse.
void CModuleDialog::accept() {
    OnOK();
}

void CModuleDialog::reject() {
    OnCancel();
}
