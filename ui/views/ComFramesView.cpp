/*
 * Shows the frames model as a table and holds the reader's place while rows come and go. Appending
 * and closing both run through ChangeRows, which scrolls back by the number of rows the model
 * dropped. Closing also brings the newest row into sight if rows were added. The searches walk the
 * model's rows in either direction and answer with row numbers.
 */
#include "ui/views/ComFramesView.h"

#include "ui/views/PrintLayout.h"
#include "ui/views/ViewText.h"

#include <QScrollBar>

#include <algorithm>

// The model is created without a parent; the base constructor makes this view its parent and
// installs it, so model() already returns it when m_pModel is set.
ComFramesView::ComFramesView(const QStringList& headers, const FrameTableTexts& texts,
                             const FrameOptions& options, QWidget* pParent)
    : ComTableView(new ComFramesModel(headers, texts, options),
                   {FRAME_COLUMN_BYTES, FRAME_COLUMN_FUNCTION, FRAME_COLUMN_CRC}, pParent),
      m_pModel(static_cast<ComFramesModel*>(model())), m_texts(texts) {
    QStringList samples;
    for (int nColumn = 0; nColumn < kFrameColumns; ++nColumn)
        samples << ViewTextFromWin1252(kColumnSamples[nColumn]);
    // A bad CRC's text is the widest of its column.
    samples[FRAME_COLUMN_CRC] = ViewTextFromWin1252(texts.strCrcBad).replace("%1", "00 00");
    // Sized before ShowColumns hides any, since a hidden column gives no width hint for its
    // heading.
    SizeColumns(samples);
    ShowColumns();
    PickWarningColor();
}

void ComFramesView::ShowColumns() {
    for (int nColumn = kFrameColumnsPlain; nColumn < kFrameColumns; ++nColumn)
        setColumnHidden(nColumn, !m_pModel->IsModbus());
}

void ComFramesView::SetWarningColor(const QColor& color) {
    m_pModel->SetWarningColor(color);
}

// ShowColumns reads the protocol from the model, so the options must be in place first. The
// yielding column is fitted before the last one, which takes the room left over.
void ComFramesView::SetOptions(const FrameOptions& options) {
    const CViewFollower::CUpdate update(*m_pFollower);
    m_pModel->SetOptions(options);
    m_pFollower->Reset();
    ShowColumns();
    FitYieldingColumn();
    FitLastColumn();
}

void ComFramesView::ClearView(bool /*bKeepText*/) {
    const CViewFollower::CUpdate update(*m_pFollower);
    m_pModel->Clear();
    m_pFollower->Reset();
}

template <typename Change> void ComFramesView::ChangeRows(Change change) {
    const CViewFollower::CUpdate update(*m_pFollower);
    // Read before the change, because removing rows can move the scroll bar. With the top at row
    // 30000 and 24576 rows dropped, KeepPlace scrolls to 5424; while the view follows the newest
    // rows it does nothing.
    const int nTop = verticalScrollBar()->value();
    KeepPlace(nTop, change());
}

void ComFramesView::AppendRecords(const ComRecord* pRecords, int nCount) {
    if (pRecords == nullptr || nCount <= 0)
        return;
    ChangeRows([&] { return m_pModel->AppendRecords(pRecords, nCount); });
}

template <typename Close> void ComFramesView::CloseFrames(Close close) {
    // Frames closed with no record coming are shown like new records.
    const int nRows = m_pModel->rowCount();
    // The row count was taken before this, so a call that closes nothing does not scroll.
    ChangeRows(close);
    if (m_pModel->rowCount() != nRows)
        ShowNewest();
}

void ComFramesView::CloseIdle(int64_t llNowTicks) {
    CloseFrames([&] { return m_pModel->CloseIdle(llNowTicks); });
}

void ComFramesView::EndRun() {
    CloseFrames([&] { return m_pModel->EndRun(); });
}

void ComFramesView::Flush() {
    CloseFrames([&] { return m_pModel->Flush(); });
}

int ComFramesView::GetPrintLayout() const {
    // A printout lists the records themselves, as the table does.
    return kPrintLayoutTable;
}

// The span looks into the model's own storage and must not be kept across a change of the rows.
std::span<const ComRecord> ComFramesView::GetViewRecords() const {
    return m_pModel->GetHeads();
}

// The row nFrom is itself tested, so a repeated search has to start one row further on. A start of
// -1 or of the row count ends the loop at once in both directions and gives -1.
int ComFramesView::NextLineEvent(int nFrom, bool bForward) const {
    const int nRows = m_pModel->rowCount();
    for (int nRow = std::clamp(nFrom, -1, nRows); nRow >= 0 && nRow < nRows;
         nRow += bForward ? 1 : -1) {
        if (IsWarningFrame(m_pModel->GetFrame(nRow)))
            return nRow;
    }
    return -1;
}

// A match must lie within one frame; a sequence split over two is not found. Port 0 accepts frames
// of all ports, and the result holds one row or none.
std::vector<int> ComFramesView::NextSequence(std::span<const uint8_t> sequence, int nPort,
                                             int nFrom, bool bForward) const {
    const int nRows = m_pModel->rowCount();
    // std::search finds an empty sequence at the start of any range, so the first frame with bytes
    // would count as a match.
    if (sequence.empty())
        return {};
    for (int nRow = std::clamp(nFrom, -1, nRows); nRow >= 0 && nRow < nRows;
         nRow += bForward ? 1 : -1) {
        const ComFrame& frame = m_pModel->GetFrame(nRow);
        if (nPort != 0 && frame.nPort != nPort)
            continue;
        if (std::search(frame.bytes.begin(), frame.bytes.end(), sequence.begin(), sequence.end()) !=
            frame.bytes.end())
            return {nRow};
    }
    return {};
}
