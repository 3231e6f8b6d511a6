#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;

// The find bar under the capture view: a byte sequence as plain characters
// with C escapes for other bytes ("AB12" is 41 42 31 32, "\r\n" is 0D 0A;
// see render/EscapedText.h) or as hex pairs, the two fields mirrored into
// each other as the user types, and the port it must come from. The bar
// only gathers what to find and shows how the last search went (or what is
// wrong with the characters typed); the main frame searches.
class CFindBar : public QWidget {
    Q_OBJECT
  public:
    // Texts come from the language module through loadString (Qt text).
    CFindBar(const std::function<QString(int)>& loadString, QWidget* pParent = nullptr);

    // The find next and find previous commands, shown as the bar's buttons.
    void SetCommands(QAction* pNext, QAction* pPrevious);
    // The choice of port: either, or one of the two interfaces' ports.
    void SetPorts(int nFirstPort, int nSecondPort);
    // Shows the bar with the keyboard in its character field; Close hides it.
    void Activate();
    void Close();

    // Puts a sequence in the hex field as if typed there.
    void SetHexText(const QString& strHex);

    // The sequence as the hex field gives it, and the port (0: either).
    std::vector<uint8_t> GetSequence() const;
    int GetPort() const;
    // How the last search went; empty clears it.
    void SetResult(const QString& strText);

    QLineEdit* GetHexField() const { return m_pHex; }
    QLineEdit* GetCharsField() const { return m_pChars; }
    QComboBox* GetPortChoice() const { return m_pPort; }
    QLabel* GetResultLabel() const { return m_pResult; }

  signals:
    // Enter in either field.
    void FindRequested();

  private:
    void OnCharsEdited();
    void OnHexEdited();

    QLineEdit* m_pHex;
    QLineEdit* m_pChars;
    QComboBox* m_pPort;
    QLabel* m_pResult;
    QString m_strBadEscape;
    QString m_strNoByte;
    QWidget* m_pNext = nullptr;
    QWidget* m_pPrevious = nullptr;
};
