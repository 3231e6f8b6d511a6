#include "ui/ComEditView.h"

#include "ui/ComPrintJob.h"
#include "ui/ViewText.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

ComEditView::ComEditView(QWidget* pParent) : QPlainTextEdit(pParent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    // A vertical bar that is always there keeps the width, and with it the
    // line length, from changing as the text grows past one screen.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFont(CreateViewFont());

    // Read-only text would otherwise be drawn on whatever the theme gives;
    // the capture is always black on white.
    QPalette palette = this->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    setPalette(palette);
    setBackgroundVisible(false);

    UpdateLineChars();
}

void ComEditView::UpdateLineChars() {
    // The formatting width is the viewport less the document's margins on
    // both sides. The character width is the font's average width, or its
    // widest Latin letter if that were wider, so a line of the computed
    // length fits without wrapping.
    const QFontMetricsF metrics(font());
    const qreal dCharWidth =
        std::max(metrics.averageCharWidth(), metrics.horizontalAdvance(QLatin1Char('W')));
    const qreal dWidth = viewport()->width() - 2 * document()->documentMargin();
    const int nChars = dCharWidth > 0 ? static_cast<int>(std::floor(dWidth / dCharWidth)) : 0;
    m_text.SetLineChars(nChars - 5);
}

void ComEditView::resizeEvent(QResizeEvent* pEvent) {
    QPlainTextEdit::resizeEvent(pEvent);
    UpdateLineChars();
}

void ComEditView::ClearView(bool bKeepText) {
    m_text.ClearView(bKeepText);
    ApplyUpdate();
}

void ComEditView::AppendRecords(const ComRecord* pRecords, int nCount) {
    m_text.AppendRecords(pRecords, nCount);
    ApplyUpdate();
}

void ComEditView::ScrollToEnd() {
    ShowText();
}

int ComEditView::GetPrintLayout() const {
    return ComPrintJob::kLayoutBlocks;
}

void ComEditView::ShowText() {
    m_text.ShowText();
    ApplyUpdate();
}

void ComEditView::ApplyUpdate() {
    const ComEditText::CUpdate update = m_text.TakeUpdate();
    if (!update.bChanged) {
        return;
    }
    const QString strAppend = ViewTextFromWin1252(update.strAppend);
    if (update.bReset) {
        setPlainText(strAppend);
    } else {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        if (update.nRemoveBack > 0) {
            cursor.movePosition(QTextCursor::End);
            cursor.setPosition(cursor.position() - update.nRemoveBack, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(strAppend);
        if (update.nRemoveFront > 0) {
            cursor.setPosition(0);
            cursor.setPosition(update.nRemoveFront, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.endEditBlock();
    }
    // The caret goes where the control's caret is: at the end after a
    // display update, at the start of an emptied view.
    QTextCursor caret = textCursor();
    caret.movePosition(QTextCursor::End);
    setTextCursor(caret);
    ensureCursorVisible();
}
