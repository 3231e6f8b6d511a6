#include "ui/views/ComEditView.h"

#include "records/ValueCodes.h"
#include "ui/views/PrintLayout.h"
#include "ui/views/ViewText.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Where a position of the widget text before an update stands after it;
// negative when the update took its text away. Text moves by what the
// update cut at the front, and the second line of the unfinished block also
// by what its first line grew.
struct CPositionMap {
    const ComEditText::CUpdate& update;
    int64_t nLinesStart; // where the unfinished block began before the update

    int64_t operator()(int64_t nOld) const {
        if (update.bReset)
            return -1;
        int64_t nNew = nOld;
        if (update.nLine1Before >= 0 && nOld > nLinesStart + update.nLine1Before)
            nNew += update.nLine1After - update.nLine1Before;
        return nNew - update.nRemoveFront;
    }
};

} // namespace

ComEditView::ComEditView(QWidget* pParent)
    : QPlainTextEdit(pParent),
      m_pFollower(new CViewFollower(
          this, [this] { CaretToEnd(); }, [this] { return textCursor().hasSelection(); })) {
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

    // A selection, or the caret put anywhere but the end, says the user
    // reads there; the caret the updates move is not the user's doing.
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] {
        if (!m_pFollower->IsUpdating() && textCursor().hasSelection())
            m_pFollower->Stop();
        OnSelectionChanged();
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_pFollower->IsUpdating() && !textCursor().atEnd())
            m_pFollower->Stop();
    });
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
    m_pFollower->Reset();
    ApplyUpdate();
}

void ComEditView::AppendRecords(const ComRecord* pRecords, int nCount) {
    m_text.AppendRecords(pRecords, nCount);
    ApplyUpdate();
}

void ComEditView::ShowNewest() {
    ShowText();
}

void ComEditView::ScrollToEnd() {
    ShowText();
    m_pFollower->Resume();
}

void ComEditView::CaretToEnd() {
    if (textCursor().hasSelection())
        return;
    QTextCursor caret = textCursor();
    caret.movePosition(QTextCursor::End);
    setTextCursor(caret);
}

int ComEditView::GetPrintLayout() const {
    return kPrintLayoutBlocks;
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
    const CViewFollower::CUpdate following(*m_pFollower);
    // Where the reader is, in the text as it is before the edit (a cursor
    // would move with the edit).
    const int nAnchorBefore = textCursor().anchor();
    const int nPositionBefore = textCursor().position();
    const bool bSelected = nAnchorBefore != nPositionBefore;
    const bool bChosen = nAnchorBefore == m_nChosenAnchor && nPositionBefore == m_nChosenPosition;
    const int nTopBefore = firstVisibleBlock().position();
    const CPositionMap map{update, document()->characterCount() - 1 - update.nRemoveBack};

    const QString strAppend = ViewTextFromWin1252(update.strAppend);
    if (update.bReset) {
        setPlainText(strAppend);
        ColourLineEvents(0);
    } else {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        if (update.nRemoveBack > 0) {
            cursor.movePosition(QTextCursor::End);
            cursor.setPosition(cursor.position() - update.nRemoveBack, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.movePosition(QTextCursor::End);
        // In the plain format: text typed after a coloured event would
        // otherwise take on its colour.
        cursor.insertText(strAppend, QTextCharFormat());
        if (update.nRemoveFront > 0) {
            cursor.setPosition(0);
            cursor.setPosition(update.nRemoveFront, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.endEditBlock();
        ColourLineEvents(document()->characterCount() - 1 - strAppend.size());
    }

    // The selection stays on its text as far as that text stays; without
    // one the caret is at the end while the view follows, else where it was.
    QTextCursor caret(document());
    const int64_t nLength = document()->characterCount() - 1;
    const auto clamp = [nLength](int64_t n) {
        return static_cast<int>(std::clamp<int64_t>(n, 0, nLength));
    };
    const int64_t nAnchor = map(nAnchorBefore);
    const int64_t nPosition = map(nPositionBefore);
    const bool bSelection =
        bSelected && std::max(nAnchor, nPosition) > 0 && clamp(nAnchor) != clamp(nPosition);
    if (bSelection) {
        caret.setPosition(clamp(nAnchor));
        caret.setPosition(clamp(nPosition), QTextCursor::KeepAnchor);
    } else if (!m_pFollower->IsFollowing()) {
        caret.setPosition(clamp(nPosition));
    } else {
        caret.movePosition(QTextCursor::End);
    }
    setTextCursor(caret);
    if (bChosen && bSelection) {
        // The records SelectRecords chose, less those that left the front.
        const auto nGone = static_cast<int64_t>(m_text.GetDroppedRecords() - m_llChosenDropped);
        std::erase_if(m_chosen, [nGone](int i) { return i < nGone; });
        for (int& i : m_chosen)
            i -= static_cast<int>(nGone);
        m_nChosenAnchor = caret.anchor();
        m_nChosenPosition = caret.position();
    } else {
        m_nChosenAnchor = m_nChosenPosition = -1;
    }
    m_llChosenDropped = m_text.GetDroppedRecords();

    QScrollBar* pBar = verticalScrollBar();
    if (m_pFollower->IsFollowing()) {
        pBar->setValue(pBar->maximum());
    } else {
        // The same text at the top as before, or the oldest kept.
        const QTextBlock top = document()->findBlock(clamp(map(nTopBefore)));
        pBar->setValue(top.isValid() ? top.firstLineNumber() : 0);
    }
}

void ComEditView::ColourLineEvents(int64_t nFrom) {
    // Blocks start in order, so the walk back ends at the first block that
    // began before the new text.
    const std::span<const ComRecord> records = m_text.GetRecords();
    const int64_t nLength = document()->characterCount() - 1;
    QTextCharFormat format;
    format.setForeground(GetLineEventColor());
    QTextCursor cursor(document());
    for (size_t i = records.size(); i-- > 0;) {
        if (m_text.GetBlockPosition(i) < nFrom)
            break;
        if (!IsLineEvent(records[i].value))
            continue;
        const int64_t nPosition = m_text.GetWidgetPosition(i);
        const int64_t nEnd = nPosition + m_text.GetRenderLength(i);
        if (nPosition < 0 || nEnd > nLength)
            continue;
        cursor.setPosition(static_cast<int>(nPosition));
        cursor.setPosition(static_cast<int>(nEnd), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
}

std::span<const ComRecord> ComEditView::GetViewRecords() const {
    return m_text.GetRecords();
}

QColor ComEditView::GetLineEventColor() const {
    return LineEventColor({palette().color(QPalette::Base)});
}

void ComEditView::CopySelection() {
    copy();
}

void ComEditView::SelectAllRecords() {
    selectAll();
}

std::vector<int> ComEditView::GetSelectedRecords() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return {};
    if (cursor.anchor() == m_nChosenAnchor && cursor.position() == m_nChosenPosition)
        return m_chosen;
    return m_text.GetRecordsIn(cursor.selectionStart(), cursor.selectionEnd());
}

void ComEditView::SelectRecords(const std::vector<int>& positions) {
    // One selection from the first rendering to the end of the last: text
    // has no selection of separate pieces.
    const int64_t nLength = document()->characterCount() - 1;
    const auto nRecords = static_cast<int>(m_text.GetRecords().size());
    int64_t nBegin = -1;
    int64_t nEnd = -1;
    for (const int i : positions) {
        if (i < 0 || i >= nRecords)
            continue;
        const int64_t nPosition = m_text.GetWidgetPosition(static_cast<size_t>(i));
        const int64_t nAfter = nPosition + m_text.GetRenderLength(static_cast<size_t>(i));
        if (nPosition < 0 || nAfter > nLength)
            continue;
        nBegin = nBegin < 0 ? nPosition : std::min(nBegin, nPosition);
        nEnd = std::max(nEnd, nAfter);
    }
    if (nBegin < 0)
        return;
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(nEnd));
    cursor.setPosition(static_cast<int>(nBegin), QTextCursor::KeepAnchor);
    m_chosen.clear();
    for (const int i : positions)
        if (i >= 0 && i < nRecords)
            m_chosen.push_back(i);
    std::sort(m_chosen.begin(), m_chosen.end());
    m_nChosenAnchor = cursor.anchor();
    m_nChosenPosition = cursor.position();
    m_llChosenDropped = m_text.GetDroppedRecords();
    setTextCursor(cursor);
    // The caret is at the start of the first rendering.
    centerCursor();
}
