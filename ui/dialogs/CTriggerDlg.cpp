/*
 * Keeps a start and a stop sequence in two forms, hex text and characters, and converts one into
 * the other as either is typed. The handlers share one path: UpdateData(true) reads the controls
 * into the members, the handler changes a member, and UpdateData(false) writes them back through
 * DoDataExchange. Settings are read in OnInitDialog and written only in OnOK. Only the hex text is
 * stored, so the characters are rebuilt from it on opening.
 */
#include "ui/dialogs/CTriggerDlg.h"

#include "core/TriggerSequence.h"
#include "platform/Win1252.h"
#include "render/VisibleText.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "ui/dialogs/CDataExchange.h"

#include <QLineEdit>

namespace {

// The sequence fields are written only where their text differs, as the
// platform's own edit controls are: the caret and the undo history of the
// field being typed in survive a handler writing all four back.
void ExchangeField(CDataExchange& dx, int nId, std::string& strBytes, bool bVisible) {
    if (!dx.IsActive())
        return;
    dx.PrepareEditCtrl(nId);
    auto* pEdit = dx.m_pDlgWnd->GetDlgItemAs<QLineEdit>(nId);
    if (pEdit == nullptr)
        return;
    // Saving goes from the edit to the bytes and returns; otherwise the bytes go to the edit. Both
    // directions must use the same pair of conversions, or a round trip would change the field.
    if (dx.m_bSaveAndValidate) {
        strBytes = bVisible ? VisibleTextToBytes(pEdit->text().toStdU32String())
                            : Utf8ToWin1252(pEdit->text().toStdString());
        return;
    }
    const QString strShown = bVisible ? QString::fromStdU32String(BytesToVisibleText(strBytes))
                                      : QString::fromStdString(Win1252ToUtf8(strBytes));
    if (pEdit->text() != strShown)
        pEdit->setText(strShown);
}

// A character field: control characters show as pictures (render/VisibleText.h).
void DDX_SequenceChars(CDataExchange& dx, int nId, std::string& strBytes) {
    ExchangeField(dx, nId, strBytes, true);
}

void DDX_SequenceHex(CDataExchange& dx, int nId, std::string& strText) {
    // The hex field passes as plain text, so what was typed is kept and no digits are checked
    // here.
    ExchangeField(dx, nId, strText, false);
}

} // namespace

CTriggerDlg::CTriggerDlg(const CResourceModule& module, QWidget* pParent)
    : COptionDialog(module, kTemplateId, pParent) {}

bool CTriggerDlg::OnInitDialog() {
    CModuleDialog::OnInitDialog();
    m_strStartHex = Settings().m_strStartSeq;
    m_strStopHex = Settings().m_strStopSeq;
    m_nTriggerPort = Settings().m_nTriggerPort;
    m_bTriggerEnabled = Settings().m_bTriggerEnabled;
    // Any stored port other than 2 selects the first button.
    CheckRadioGroup(IDC_TRIGGER_PORT_1, m_nTriggerPort == 2 ? 1 : 0);
    m_strStartChars = HexTextToCharacters(m_strStartHex);
    m_strStopChars = HexTextToCharacters(m_strStopHex);
    UpdateData(false);

    // Only the operator's own edits convert: textEdited is not emitted for
    // text a handler sets, so no write echoes back into the other field.
    BindCommand(IDC_TRIGGER_PORT_1, [this] { OnTriggerPort(1); });
    BindCommand(IDC_TRIGGER_PORT_2, [this] { OnTriggerPort(2); });
    BindCommand(IDC_HELP_BUTTON, [this] { ShowHelpText(); });
    auto onEdited = [this](int nId, std::function<void()> handler) {
        if (auto* pEdit = GetDlgItemAs<QLineEdit>(nId))
            connect(pEdit, &QLineEdit::textEdited, this, [handler] { handler(); });
    };
    // The members are passed by reference, so each handler sees the values that its own
    // UpdateData(true) has just read.
    onEdited(IDC_TRIGGER_START_CHARS, [this] { OnCharsChanged(m_strStartChars, m_strStartHex); });
    onEdited(IDC_TRIGGER_STOP_CHARS, [this] { OnCharsChanged(m_strStopChars, m_strStopHex); });
    onEdited(IDC_TRIGGER_START_HEX,
             [this] { OnHexChanged(IDC_TRIGGER_START_HEX, m_strStartHex, m_strStartChars); });
    onEdited(IDC_TRIGGER_STOP_HEX,
             [this] { OnHexChanged(IDC_TRIGGER_STOP_HEX, m_strStopHex, m_strStopChars); });
    return true;
}

void CTriggerDlg::DoDataExchange(CDataExchange& dx) {
    DDX_SequenceChars(dx, IDC_TRIGGER_START_CHARS, m_strStartChars);
    DDX_SequenceHex(dx, IDC_TRIGGER_START_HEX, m_strStartHex);
    DDX_SequenceChars(dx, IDC_TRIGGER_STOP_CHARS, m_strStopChars);
    DDX_SequenceHex(dx, IDC_TRIGGER_STOP_HEX, m_strStopHex);
    DDX_Check(dx, IDC_TRIGGER_ENABLED, m_bTriggerEnabled);
}

void CTriggerDlg::OnTriggerPort(int nPort) {
    // Read the fields first, or the write-back below would replace typed text with older member
    // values.
    UpdateData(true);
    m_nTriggerPort = nPort;
    UpdateData(false);
}

void CTriggerDlg::OnCharsChanged(const std::string& strChars, std::string& strHex) {
    // This also refreshes strChars, which refers to a member, before it is converted below.
    UpdateData(true);
    strHex.clear();
    BytesToHexText(strChars.data(), static_cast<int>(strChars.size()), strHex);
    UpdateData(false);
}

void CTriggerDlg::OnHexChanged(int nHexId, std::string& strHex, std::string& strChars) {
    UpdateData(true);
    strChars = HexTextToCharacters(strHex);
    UpdateData(false);
    // The caret goes to the end of the hex field after each edit, even one made in the middle;
    // false leaves nothing selected.
    if (auto* pEdit = GetDlgItemAs<QLineEdit>(nHexId))
        pEdit->end(false);
}

void CTriggerDlg::OnOK() {
    UpdateData(true);
    Settings().m_strStartSeq = m_strStartHex;
    Settings().m_strStopSeq = m_strStopHex;
    Settings().m_bTriggerEnabled = m_bTriggerEnabled;
    Settings().m_nTriggerPort = m_nTriggerPort;
    EndDialog(IDOK);
}
