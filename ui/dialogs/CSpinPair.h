#pragma once
#include <QObject>

class CModuleDialog;
class QAbstractButton;
class QLineEdit;

// An up-down control: two arrow buttons that step the whole number in their
// buddy edit. The pair keeps its own range and steps only within it, while
// the edit itself takes any text; a value the arrows meet outside the range
// is brought into it first.
//
// In a form the control is a widget with its own id that holds two buttons,
// the up arrow first, and names its edit's id in the property "buddy".
class CSpinPair : public QObject {
    Q_OBJECT

  public:
    explicit CSpinPair(QObject* pParent = nullptr);

    void Attach(QLineEdit* pBuddy, QAbstractButton* pUp, QAbstractButton* pDown, int nMin,
                int nMax);
    // Attaches to the form's control nSpinId as described above; false when
    // the form has no such control, no two buttons in it or no buddy edit.
    bool Attach(const CModuleDialog& dlg, int nSpinId);

    void SetRange(int nMin, int nMax);
    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    // Writes nPos, brought into the range, to the edit.
    void SetPos(int nPos);
    // The edit's number when it is one within the range, else the last
    // position the pair set.
    int GetPos() const;
    // One arrow click: nSteps up (positive) or down.
    void Step(int nSteps);
    void SetEnabled(bool bEnabled);

    QLineEdit* GetBuddy() const { return m_pBuddy; }

  private:
    int Clamp(int nValue) const;

    QLineEdit* m_pBuddy = nullptr;
    QAbstractButton* m_pUp = nullptr;
    QAbstractButton* m_pDown = nullptr;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPos = 0;
};
