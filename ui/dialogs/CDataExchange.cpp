/*
 * Moves values between dialog members and widgets, turning Qt's Unicode text into Windows-1252 and
 * back. A dialog passes one CDataExchange through a sequence of DDX_ and DDV_ calls; a DDX_ call
 * notes its control first, so that a failure knows where to put the focus. The DDV_ functions note
 * none themselves and so must directly follow the DDX_ call for the value they check. Numbers are
 * parsed into a local and reach the member only on success.
 */
#include "ui/dialogs/CDataExchange.h"

#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "platform/Win1252Qt.h"
#include "res/ResourceIds.h"
#include "ui/dialogs/CModuleDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace {

std::string FromQt(const QString& strText) {
    return Utf8ToWin1252(strText.toStdString());
}

// Tries the widget kinds in turn; a null pointer fails each cast, so a missing control reads as
// empty text, which the number parsers then reject.
std::string ControlText(const QWidget* pControl) {
    if (auto* pEdit = dynamic_cast<const QLineEdit*>(pControl))
        return FromQt(pEdit->text());
    // Multi-line edits keep their lines apart with "\r\n", as the text
    // members hold them.
    if (auto* pPlain = dynamic_cast<const QPlainTextEdit*>(pControl))
        return FromQt(pPlain->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
    if (auto* pRich = dynamic_cast<const QTextEdit*>(pControl))
        return FromQt(pRich->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
    if (auto* pLabel = dynamic_cast<const QLabel*>(pControl))
        return FromQt(pLabel->text());
    if (auto* pButton = dynamic_cast<const QAbstractButton*>(pControl))
        return FromQt(pButton->text());
    return {};
}

// The reverse of ControlText: multi-line edits get single newlines in place of "\r\n", and a null
// or unsupported control is ignored.
void SetControlText(QWidget* pControl, const std::string& strText) {
    QString strShown = ToQString(strText);
    if (auto* pEdit = dynamic_cast<QLineEdit*>(pControl))
        pEdit->setText(strShown);
    else if (auto* pPlain = dynamic_cast<QPlainTextEdit*>(pControl))
        pPlain->setPlainText(strShown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    else if (auto* pRich = dynamic_cast<QTextEdit*>(pControl))
        pRich->setPlainText(strShown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    else if (auto* pLabel = dynamic_cast<QLabel*>(pControl))
        pLabel->setText(strShown);
    else if (auto* pButton = dynamic_cast<QAbstractButton*>(pControl))
        pButton->setText(strShown);
}

// Splits "  -12 " into sign and digits; false for anything else.
bool ScanWhole(const std::string& strText, bool& bNegative, std::string& strDigits) {
    size_t n = 0;
    auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (n < strText.size() && isBlank(strText[n]))
        ++n;
    bNegative = false;
    if (n < strText.size() && (strText[n] == '-' || strText[n] == '+'))
        bNegative = strText[n++] == '-';
    const size_t nFirst = n;
    while (n < strText.size() && std::isdigit(static_cast<unsigned char>(strText[n])))
        ++n;
    strDigits = strText.substr(nFirst, n - nFirst);
    while (n < strText.size() && isBlank(strText[n]))
        ++n;
    // Requiring the scan to reach the end rejects "12a" and "1 2", and requiring a digit rejects
    // "" and "-".
    return !strDigits.empty() && n == strText.size();
}

bool ParseMagnitude(const std::string& strDigits, unsigned long long& nMagnitude) {
    // strtoull reports overflow through errno, which must be cleared first because a successful
    // call leaves an old value in place.
    errno = 0;
    nMagnitude = std::strtoull(strDigits.c_str(), nullptr, 10);
    return errno == 0;
}

} // namespace

CDataExchange::CDataExchange(CModuleDialog* pDlgWnd, bool bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

void CDataExchange::PrepareEditCtrl(int nId) {
    m_nLastControl = nId;
    m_bLastIsEdit = true;
}

void CDataExchange::PrepareCtrl(int nId) {
    m_nLastControl = nId;
    m_bLastIsEdit = false;
}

void CDataExchange::Fail() {
    // Only a save moves the focus; a failure while loading just sets the flag that makes later
    // calls do nothing.
    if (m_bSaveAndValidate && m_pDlgWnd != nullptr) {
        if (QWidget* pControl = m_pDlgWnd->GetDlgItem(m_nLastControl)) {
            pControl->setFocus(Qt::OtherFocusReason);
            if (auto* pEdit = dynamic_cast<QLineEdit*>(pControl); pEdit && m_bLastIsEdit)
                pEdit->selectAll();
        }
    }
    m_bFailed = true;
}

void CDataExchange::FailWithPrompt(int nPromptId, const std::string& strFirst,
                                   const std::string& strSecond) {
    const std::string strPrompt =
        FillArguments(m_pDlgWnd->m_module.LoadString(nPromptId), {strFirst, strSecond});
    // Fail comes after the prompt, so the field gets the focus once the message has been shown.
    m_pDlgWnd->MessageBox(strPrompt);
    Fail();
}

namespace {

// Shared by the signed and unsigned DDX_Text; the parser passed in decides the accepted range, and
// nPromptId the message for text it refuses.
template <class T>
void ExchangeNumber(CDataExchange& dx, int nId, T& nValue, bool (*parse)(const std::string&, T&),
                    int nPromptId) {
    if (!dx.IsActive())
        return;
    dx.PrepareEditCtrl(nId);
    QWidget* pControl = dx.m_pDlgWnd->GetDlgItem(nId);
    if (!dx.m_bSaveAndValidate) {
        SetControlText(pControl, std::to_string(nValue));
        return;
    }
    T nRead = 0;
    if (!parse(ControlText(pControl), nRead))
        return dx.FailWithPrompt(nPromptId);
    nValue = nRead;
}

} // namespace

bool ParseDialogInt(const std::string& strText, int& nValue) {
    bool bNegative = false;
    std::string strDigits;
    unsigned long long nMagnitude = 0;
    if (!ScanWhole(strText, bNegative, strDigits) || !ParseMagnitude(strDigits, nMagnitude))
        return false;
    // The negative side reaches one further: 2147483648 is accepted with a minus sign and refused
    // without it.
    const unsigned long long nLimit =
        bNegative ? 1ULL + static_cast<unsigned long long>(std::numeric_limits<int>::max())
                  : static_cast<unsigned long long>(std::numeric_limits<int>::max());
    if (nMagnitude > nLimit)
        return false;
    // Negating in long long keeps -2147483648 from overflowing, since its magnitude does not fit
    // an int.
    nValue = bNegative ? static_cast<int>(-static_cast<long long>(nMagnitude))
                       : static_cast<int>(nMagnitude);
    return true;
}

bool ParseDialogUInt(const std::string& strText, uint32_t& nValue) {
    bool bNegative = false;
    std::string strDigits;
    unsigned long long nMagnitude = 0;
    if (!ScanWhole(strText, bNegative, strDigits) || !ParseMagnitude(strDigits, nMagnitude))
        return false;
    // A minus sign is accepted only on zero, so "-0" gives 0 while "-1" fails instead of wrapping
    // to 4294967295.
    if (nMagnitude > std::numeric_limits<uint32_t>::max() || (bNegative && nMagnitude != 0))
        return false;
    nValue = static_cast<uint32_t>(nMagnitude);
    return true;
}

void DDX_Text(CDataExchange& dx, int nId, int& nValue) {
    ExchangeNumber(dx, nId, nValue, ParseDialogInt, IDS_PARSE_INT);
}

void DDX_Text(CDataExchange& dx, int nId, uint32_t& nValue) {
    ExchangeNumber(dx, nId, nValue, ParseDialogUInt, IDS_PARSE_UINT);
}

void DDX_Text(CDataExchange& dx, int nId, std::string& strValue) {
    if (!dx.IsActive())
        return;
    dx.PrepareEditCtrl(nId);
    QWidget* pControl = dx.m_pDlgWnd->GetDlgItem(nId);
    if (dx.m_bSaveAndValidate)
        strValue = ControlText(pControl);
    else
        SetControlText(pControl, strValue);
}

void DDX_Check(CDataExchange& dx, int nId, int& nValue) {
    if (!dx.IsActive())
        return;
    dx.PrepareCtrl(nId);
    auto* pButton = dx.m_pDlgWnd->GetDlgItemAs<QAbstractButton>(nId);
    if (pButton == nullptr)
        return;
    // Null for push and radio buttons, which are then handled as two-state.
    auto* pCheck = dynamic_cast<QCheckBox*>(pButton);
    if (dx.m_bSaveAndValidate) {
        if (pCheck && pCheck->checkState() == Qt::PartiallyChecked)
            nValue = 2;
        else
            nValue = pButton->isChecked() ? 1 : 0;
        return;
    }
    // Values beyond the three states show as unchecked.
    const int nState = nValue >= 0 && nValue <= 2 ? nValue : 0;
    if (pCheck && nState == 2) {
        // Tristate mode also lets the user's clicks reach the indeterminate state again.
        pCheck->setTristate(true);
        pCheck->setCheckState(Qt::PartiallyChecked);
    } else {
        pButton->setChecked(nState != 0);
    }
}

void DDX_Radio(CDataExchange& dx, int nFirstId, int& nValue) {
    if (!dx.IsActive())
        return;
    dx.PrepareCtrl(nFirstId);
    const std::vector<QRadioButton*> group = dx.m_pDlgWnd->GetRadioGroup(nFirstId);
    if (dx.m_bSaveAndValidate) {
        // Stays -1 when the group is empty or nothing is checked; otherwise the position of the
        // first checked button counts, so the third button gives 2.
        nValue = -1;
        for (size_t n = 0; n < group.size(); ++n)
            if (group[n]->isChecked()) {
                nValue = static_cast<int>(n);
                break;
            }
        return;
    }
    dx.m_pDlgWnd->CheckRadioGroup(nFirstId, nValue);
}

void DDV_MinMaxInt(CDataExchange& dx, int nValue, int nMin, int nMax) {
    // A stored value outside the limits is still shown when loading; the user meets the check on
    // saving, and after an earlier failure no second prompt appears.
    if (!dx.IsActive() || !dx.m_bSaveAndValidate)
        return;
    // The member already holds the rejected number here, so callers must not use it after a failed
    // exchange.
    if (nValue < nMin || nValue > nMax)
        dx.FailWithPrompt(IDS_PARSE_INT_RANGE, std::to_string(nMin), std::to_string(nMax));
}

void DDV_MinMaxUInt(CDataExchange& dx, uint32_t nValue, uint32_t nMin, uint32_t nMax) {
    if (!dx.IsActive() || !dx.m_bSaveAndValidate)
        return;
    if (nValue < nMin || nValue > nMax)
        dx.FailWithPrompt(IDS_PARSE_INT_RANGE, std::to_string(nMin), std::to_string(nMax));
}
