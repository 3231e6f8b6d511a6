/*
 * Steps a whole number shown in a line edit by means of two buttons. Both Attach overloads end in
 * the one that stores the widgets and connects the clicks to Step, which reads the edit, clamps,
 * adds and writes back through SetPos. Typing changes only the edit's text and not m_nPos, so
 * GetPos and Step parse the text first.
 */
#include "ui/dialogs/CSpinPair.h"

#include "ui/dialogs/CDataExchange.h"
#include "ui/dialogs/CModuleDialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>

CSpinPair::CSpinPair(QObject* pParent) : QObject(pParent) {}

void CSpinPair::Attach(QLineEdit* pBuddy, QAbstractButton* pUp, QAbstractButton* pDown, int nMin,
                       int nMax) {
    m_pBuddy = pBuddy;
    m_pUp = pUp;
    m_pDown = pDown;
    SetRange(nMin, nMax);
    // The edit keeps its own text here; it shows the position only once SetPos or a click writes
    // it.
    m_nPos = m_nMin;
    for (QAbstractButton* pButton : {pUp, pDown}) {
        pButton->setAutoRepeat(true);
        pButton->setFocusPolicy(Qt::NoFocus);
    }
    connect(pUp, &QAbstractButton::clicked, this, [this] { Step(1); });
    connect(pDown, &QAbstractButton::clicked, this, [this] { Step(-1); });
}

bool CSpinPair::Attach(const CModuleDialog& dlg, int nSpinId) {
    QWidget* pSpin = dlg.GetDlgItem(nSpinId);
    if (pSpin == nullptr)
        return false;
    const QList<QAbstractButton*> buttons =
        pSpin->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    auto* pBuddy = dlg.GetDlgItemAs<QLineEdit>(pSpin->property("buddy").toInt());
    if (buttons.size() < 2 || pBuddy == nullptr)
        return false;
    Attach(pBuddy, buttons[0], buttons[1], m_nMin, m_nMax);
    return true;
}

void CSpinPair::SetRange(int nMin, int nMax) {
    // Swapped bounds are put in order, since std::clamp needs the lower one first.
    m_nMin = std::min(nMin, nMax);
    m_nMax = std::max(nMin, nMax);
}

int CSpinPair::Clamp(int nValue) const {
    return std::clamp(nValue, m_nMin, m_nMax);
}

void CSpinPair::SetPos(int nPos) {
    m_nPos = Clamp(nPos);
    if (m_pBuddy)
        m_pBuddy->setText(QString::number(m_nPos));
}

int CSpinPair::GetPos() const {
    int nValue = 0;
    if (m_pBuddy && ParseDialogInt(m_pBuddy->text().toStdString(), nValue) && nValue >= m_nMin &&
        nValue <= m_nMax)
        return nValue;
    return m_nPos;
}

void CSpinPair::Step(int nSteps) {
    // The arrows start from what the edit shows, brought into the range.
    int nValue = m_nPos;
    if (m_pBuddy)
        ParseDialogInt(m_pBuddy->text().toStdString(), nValue);
    // The sum is made in 64 bits, so a step up from INT_MAX cannot overflow. In a range of 0 to
    // 100, an edit showing 250 and one step down give 100 - 1 = 99.
    const long long nNext = static_cast<long long>(Clamp(nValue)) + nSteps;
    SetPos(static_cast<int>(std::clamp<long long>(nNext, m_nMin, m_nMax)));
}

void CSpinPair::SetEnabled(bool bEnabled) {
    for (QAbstractButton* pButton : {m_pUp, m_pDown})
        if (pButton)
            pButton->setEnabled(bEnabled);
}
