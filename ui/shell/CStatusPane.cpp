/*
 * Shows a text in whatever width the layout gives, keeping the full text in m_strText and only
 * what fits in the QLabel. SetPaneText stores the strings and asks for a new layout when the
 * wanted width may have changed; Fit then runs after each text or size change. The hints take
 * their width from the stored strings, not from the label's, so shortening a text doesn't shrink
 * the width asked for.
 */
#include "ui/shell/CStatusPane.h"

#include <QResizeEvent>
#include <algorithm>

namespace {

// Room for the rounding of text widths and the style's item frame.
constexpr int kSlack = 12;
// A shortened pane still shows this many average characters.
constexpr int kMinimumChars = 8;

} // namespace

CStatusPane::CStatusPane(QWidget* pParent, Qt::TextElideMode eElide)
    : QLabel(pParent), m_eElide(eElide) {
    setTextFormat(Qt::PlainText);
    setMargin(1);
}

void CStatusPane::SetPaneText(const QString& strText, const QString& strTip,
                              const QString& strSizing) {
    const bool bResize = strText != m_strText || strSizing != m_strSizing;
    m_strText = strText;
    m_strTip = strTip;
    m_strSizing = strSizing;
    if (bResize)
        updateGeometry();
    Fit();
}

int CStatusPane::TextWidth(const QString& strText) const {
    const QMargins margins = contentsMargins();
    return fontMetrics().horizontalAdvance(strText) + 2 * margin() + margins.left() +
           margins.right() + 2 * frameWidth() + kSlack;
}

QSize CStatusPane::sizeHint() const {
    const QString& strSizing = m_strSizing.isEmpty() ? m_strText : m_strSizing;
    // The text itself still counts, so one wider than its sizing string asks for its full room.
    return {std::max(TextWidth(strSizing), TextWidth(m_strText)), QLabel::sizeHint().height()};
}

QSize CStatusPane::minimumSizeHint() const {
    const int nShort = TextWidth(QString()) + kMinimumChars * fontMetrics().averageCharWidth();
    // Capped at the hint, so a pane with a very short text isn't forced wider than it asks for.
    return {std::min(nShort, sizeHint().width()), QLabel::minimumSizeHint().height()};
}

void CStatusPane::resizeEvent(QResizeEvent* pEvent) {
    QLabel::resizeEvent(pEvent);
    Fit();
}

void CStatusPane::Fit() {
    const int nRoom = contentsRect().width() - 2 * margin();
    const QString strShown = fontMetrics().horizontalAdvance(m_strText) <= nRoom
                                 ? m_strText
                                 : fontMetrics().elidedText(m_strText, m_eElide, nRoom);
    if (strShown != text())
        setText(strShown);
    QString strTip = m_strTip;
    if (strShown != m_strText)
        strTip = strTip.isEmpty() ? m_strText : m_strText + QStringLiteral("\n\n") + strTip;
    if (strTip != toolTip())
        setToolTip(strTip);
}
