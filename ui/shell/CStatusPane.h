#pragma once
#include <QLabel>

// A status bar pane whose text is never cut unseen. It asks the bar for the
// width of its text; given less, it shows the text shortened with an
// ellipsis and puts the whole of it in its tooltip, above the pane's own
// tip. The text is plain: a "<" in a message is never taken for markup.
class CStatusPane : public QLabel {
  public:
    // eElide says which part of a text that does not fit goes: the middle
    // keeps a port's number and its count in sight.
    CStatusPane(QWidget* pParent, Qt::TextElideMode eElide);

    // strText is shown; strTip, when not empty, is the pane's tooltip.
    // strSizing, when not empty, is measured for the width instead of
    // strText: the widest text of the same kind, so a text that changes
    // often (a count) does not move the panes beside it.
    void SetPaneText(const QString& strText, const QString& strTip = QString(),
                     const QString& strSizing = QString());
    const QString& GetPaneText() const { return m_strText; }
    // The text is shortened to the width the bar gave.
    bool IsCut() const { return text() != m_strText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    // Shows as much of the text as fits, and the tooltip that goes with it.
    void Fit();
    int TextWidth(const QString& strText) const;

    const Qt::TextElideMode m_eElide;
    QString m_strText;
    QString m_strTip;
    QString m_strSizing;
};
