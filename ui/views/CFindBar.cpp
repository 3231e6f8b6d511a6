#include "ui/views/CFindBar.h"

#include "core/TriggerSequence.h"
#include "platform/Win1252.h"
#include "render/EscapedText.h"
#include "res/ResourceIds.h"

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace {

// Two upper-case hex digits per byte, as the hex field shows a sequence.
QString HexText(const std::string& strBytes) {
    return QString::fromLatin1(QByteArray::fromStdString(strBytes).toHex().toUpper());
}

} // namespace

CFindBar::CFindBar(const std::function<QString(int)>& loadString, QWidget* pParent)
    : QWidget(pParent), m_pHex(new QLineEdit(this)), m_pChars(new QLineEdit(this)),
      m_pPort(new QComboBox(this)), m_pResult(new QLabel(this)),
      m_strBadEscape(loadString(IDS_FIND_BAD_ESCAPE)), m_strNoByte(loadString(IDS_FIND_NO_BYTE)) {
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(4, 2, 4, 2);

    auto* pClose = new QToolButton(this);
    pClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    pClose->setAutoRaise(true);
    connect(pClose, &QToolButton::clicked, this, &CFindBar::Close);
    pLayout->addWidget(pClose);

    auto addField = [&](int nLabel, QLineEdit* pEdit) {
        auto* pLabel = new QLabel(loadString(nLabel), this);
        pLabel->setBuddy(pEdit);
        pLayout->addWidget(pLabel);
        pEdit->setMinimumWidth(160);
        pLayout->addWidget(pEdit);
        connect(pEdit, &QLineEdit::returnPressed, this, &CFindBar::FindRequested);
    };
    // Characters first: what a user types into a find field.
    addField(IDS_FIND_CHARS, m_pChars);
    m_pChars->setToolTip(loadString(IDS_FIND_CHARS_TIP));
    addField(IDS_FIND_HEX, m_pHex);
    m_pPort->addItem(loadString(IDS_FIND_EITHER_PORT), 0);
    pLayout->addWidget(m_pPort);
    m_pResult->setMinimumWidth(120);

    // Only the user's own edits convert: textEdited is not emitted for text
    // a handler sets, so the two fields never echo each other.
    connect(m_pChars, &QLineEdit::textEdited, this, [this] { OnCharsEdited(); });
    connect(m_pHex, &QLineEdit::textEdited, this, [this] { OnHexEdited(); });
    connect(m_pHex, &QLineEdit::textChanged, this, [this] { SetResult(QString()); });
    connect(m_pPort, &QComboBox::currentIndexChanged, this, [this] { SetResult(QString()); });

    auto* pEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    pEscape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pEscape, &QShortcut::activated, this, &CFindBar::Close);
    pLayout->addStretch(0);
}

void CFindBar::SetCommands(QAction* pNext, QAction* pPrevious) {
    auto* pLayout = static_cast<QHBoxLayout*>(layout());
    // Before the result text, which takes what room is left.
    int nAt = pLayout->indexOf(m_pPort) + 1;
    for (QAction* pAction : {pNext, pPrevious}) {
        if (pAction == nullptr)
            continue;
        auto* pButton = new QToolButton(this);
        pButton->setDefaultAction(pAction);
        pButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        pLayout->insertWidget(nAt++, pButton);
    }
    pLayout->insertWidget(nAt, m_pResult, 1);
}

void CFindBar::SetPorts(int nFirstPort, int nSecondPort) {
    const int nCurrent = GetPort();
    while (m_pPort->count() > 1)
        m_pPort->removeItem(1);
    for (int nPort : {nFirstPort, nSecondPort})
        m_pPort->addItem(QStringLiteral("COM%1").arg(nPort), nPort);
    const int nIndex = m_pPort->findData(nCurrent);
    m_pPort->setCurrentIndex(nIndex < 0 ? 0 : nIndex);
}

void CFindBar::Close() {
    // The bar sits in a strip of its own, which goes with it.
    (parentWidget() != nullptr ? parentWidget() : this)->hide();
}

void CFindBar::Activate() {
    if (parentWidget() != nullptr)
        parentWidget()->show();
    show();
    m_pChars->setFocus(Qt::ShortcutFocusReason);
    m_pChars->selectAll();
}

void CFindBar::SetHexText(const QString& strHex) {
    m_pHex->setText(strHex);
    OnHexEdited();
}

std::vector<uint8_t> CFindBar::GetSequence() const {
    std::string strHex = m_pHex->text().toStdString();
    int nLength = 0;
    const std::unique_ptr<uint8_t[]> pBytes = ParseSequence(strHex, nLength);
    return pBytes ? std::vector<uint8_t>(pBytes.get(), pBytes.get() + nLength)
                  : std::vector<uint8_t>();
}

int CFindBar::GetPort() const {
    return m_pPort->currentData().toInt();
}

void CFindBar::SetResult(const QString& strText) {
    m_pResult->setText(strText);
}

void CFindBar::OnCharsEdited() {
    std::string strBytes;
    const EEscapedTextFault eFault =
        EscapedTextToBytes(m_pChars->text().toStdU32String(), strBytes);
    if (eFault == EEscapedTextFault::None) {
        m_pHex->setText(HexText(strBytes));
        return;
    }
    // Nothing to find until the characters are right; the bar says what is
    // wrong (after the hex field's change has cleared the result).
    m_pHex->clear();
    SetResult(eFault == EEscapedTextFault::BadEscape ? m_strBadEscape : m_strNoByte);
}

void CFindBar::OnHexEdited() {
    std::string strHex = Utf8ToWin1252(m_pHex->text().toStdString());
    int nLength = 0;
    const std::unique_ptr<uint8_t[]> pBytes = ParseSequence(strHex, nLength);
    const std::string strBytes = pBytes ? std::string(reinterpret_cast<const char*>(pBytes.get()),
                                                      static_cast<size_t>(nLength))
                                        : std::string();
    m_pChars->setText(QString::fromStdU32String(BytesToEscapedText(strBytes)));
    if (m_pHex->text() != QString::fromStdString(strHex)) {
        m_pHex->setText(QString::fromStdString(strHex));
        m_pHex->end(false);
    }
}
