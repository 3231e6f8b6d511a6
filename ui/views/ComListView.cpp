/*
 * Puts the list model into the shared table view and passes records on to it. Appending notes the
 * scroll position and row count first, then holds the reader's place if old rows were dropped.
 */
#include "ui/views/ComListView.h"

#include "ui/views/PrintLayout.h"
#include "ui/views/ViewText.h"

#include <QScrollBar>

ComListView::ComListView(const QStringList& headers, QWidget* pParent)
    : ComTableView(new ComListModel(headers), {}, pParent),
      m_pModel(static_cast<ComListModel*>(model())) {
    QStringList samples;
    for (const char* pSample : kColumnSamples)
        samples << ViewTextFromWin1252(pSample);
    SizeColumns(samples);
    PickWarningColor();
}

void ComListView::SetWarningColor(const QColor& color) {
    m_pModel->SetLineEventColor(color);
}

void ComListView::ClearView(bool /*bKeepText*/) {
    const CViewFollower::CUpdate update(*m_pFollower);
    m_pModel->Clear();
    m_pFollower->Reset();
}

void ComListView::AppendRecords(const ComRecord* pRecords, int nCount) {
    if (pRecords == nullptr || nCount <= 0)
        return;
    const CViewFollower::CUpdate update(*m_pFollower);
    const int nTop = verticalScrollBar()->value();
    const int nBefore = m_pModel->rowCount();
    m_pModel->AppendRecords(pRecords, nCount);
    // The model does not report its drops, so they are worked out: 49000 rows before plus 500
    // added minus 24924 after makes 24576.
    KeepPlace(nTop, nBefore + nCount - m_pModel->rowCount());
}

int ComListView::GetPrintLayout() const {
    return kPrintLayoutTable;
}

std::span<const ComRecord> ComListView::GetViewRecords() const {
    return m_pModel->GetRecords();
}
