#include "ui/views/ComListView.h"

#include "ui/views/PrintLayout.h"
#include "ui/views/ViewText.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

// Cells are one line of plain text. Drawing them straight, rather than
// through the style's general item painting (icons, check boxes, eliding
// layouts), keeps a repaint of the visible rows cheap while records stream in.
class CCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool bSelected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (option.state & QStyle::State_Active) ? QPalette::Active
                                                    : QPalette::Inactive;
        if (bSelected) {
            pPainter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        }
        const QString strText = index.data(Qt::DisplayRole).toString();
        if (strText.isEmpty()) {
            return;
        }
        pPainter->save();
        pPainter->setFont(option.font);
        // A selected row keeps the highlight's text colour, so the selection
        // reads the same on every row; otherwise a line event is in its own.
        const QVariant foreground = index.data(Qt::ForegroundRole);
        pPainter->setPen(bSelected || !foreground.canConvert<QColor>()
                             ? option.palette.color(group, bSelected ? QPalette::HighlightedText
                                                                     : QPalette::Text)
                             : foreground.value<QColor>());
        const QRect textRect =
            option.rect.adjusted(ComListView::kCellMargin, 0, -ComListView::kCellMargin, 0);
        pPainter->setClipRect(textRect);
        pPainter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           strText);
        pPainter->restore();
    }
};

} // namespace

ComListView::ComListView(const QStringList& headers, QWidget* pParent)
    : QTableView(pParent), m_pModel(new ComListModel(headers, this)),
      m_pFollower(new CViewFollower(
          this,
          [this] {
              if (m_pModel->rowCount() > 0)
                  scrollToBottom();
          },
          [this] { return selectionModel()->hasSelection(); })) {
    setModel(m_pModel);
    setItemDelegate(new CCellDelegate(this));
    setFont(CreateViewFont());

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setCornerButtonEnabled(false);
    // Whole rows are selected: Tab moves on to the next control (the follow
    // button) rather than between the cells of a row.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // Every row has the same fixed height, so neither header ever asks the
    // model for the size of a row it does not paint.
    QHeaderView* pRows = verticalHeader();
    pRows->hide();
    pRows->setSectionResizeMode(QHeaderView::Fixed);
    pRows->setMinimumSectionSize(1);
    pRows->setDefaultSectionSize(QFontMetrics(font()).height() + 4);

    // The headings keep the desktop's own font; only the data is fixed-pitch.
    QHeaderView* pColumns = horizontalHeader();
    pColumns->setFont(QApplication::font(pColumns));
    pColumns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pColumns->setHighlightSections(false);
    pColumns->setStretchLastSection(false);
    pColumns->setSectionResizeMode(QHeaderView::Interactive);
    // With rows selected the user reads there; rows that go or come with
    // the records are not the user's doing.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_pFollower->IsUpdating() && selectionModel()->hasSelection())
            m_pFollower->Stop();
        OnSelectionChanged();
    });

    const QFontMetricsF metrics(font());
    for (int nColumn = 0; nColumn < ComListModel::kColumns; ++nColumn) {
        const qreal dText = metrics.horizontalAdvance(ViewTextFromWin1252(kColumnSamples[nColumn]));
        const int nCell = static_cast<int>(std::ceil(dText)) + 2 * kCellMargin;
        setColumnWidth(nColumn, std::max(nCell, pColumns->sectionSizeHint(nColumn)));
    }
    m_nLastColumnWidth = columnWidth(ComListModel::kColumns - 1);
    PickLineEventColor();
    // A column the user widens or narrows takes its room from the last one.
    connect(pColumns, &QHeaderView::sectionResized, this, [this](int nColumn) {
        if (nColumn < ComListModel::kColumns - 1)
            FitLastColumn();
    });
}

void ComListView::PickLineEventColor() {
    m_pModel->SetLineEventColor(LineEventColor(
        {palette().color(QPalette::Base), palette().color(QPalette::AlternateBase)}));
}

void ComListView::changeEvent(QEvent* pEvent) {
    QTableView::changeEvent(pEvent);
    if (pEvent->type() == QEvent::PaletteChange) {
        PickLineEventColor();
        viewport()->update();
    }
}

void ComListView::resizeEvent(QResizeEvent* pEvent) {
    // Also called when the viewport alone changes, as a scroll bar comes or
    // goes.
    QTableView::resizeEvent(pEvent);
    FitLastColumn();
}

void ComListView::FitLastColumn() {
    const int nLast = ComListModel::kColumns - 1;
    int nOthers = 0;
    for (int nColumn = 0; nColumn < nLast; ++nColumn)
        nOthers += columnWidth(nColumn);
    const int nWidth = std::max(m_nLastColumnWidth, viewport()->width() - nOthers);
    if (columnWidth(nLast) != nWidth)
        setColumnWidth(nLast, nWidth);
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
    // The scroll bar counts rows from the top: rows dropped there would
    // move the view onto later records.
    QScrollBar* pBar = verticalScrollBar();
    const int nTop = pBar->value();
    const int nBefore = m_pModel->rowCount();
    m_pModel->AppendRecords(pRecords, nCount);
    const int nDropped = nBefore + nCount - m_pModel->rowCount();
    if (nDropped > 0 && !m_pFollower->IsFollowing())
        pBar->setValue(std::max(0, nTop - nDropped));
}

void ComListView::ShowNewest() {
    if (m_pFollower->IsFollowing() && m_pModel->rowCount() > 0) {
        const CViewFollower::CUpdate update(*m_pFollower);
        // Vertically only: the columns stay where the user scrolled them.
        scrollToBottom();
    }
}

void ComListView::ScrollToEnd() {
    m_pFollower->Resume();
}

int ComListView::GetPrintLayout() const {
    return kPrintLayoutTable;
}

std::span<const ComRecord> ComListView::GetViewRecords() const {
    return m_pModel->GetRecords();
}

std::vector<int> ComListView::GetSelectedRecords() const {
    std::vector<int> positions;
    for (const QModelIndex& row : selectionModel()->selectedRows())
        positions.push_back(row.row());
    std::sort(positions.begin(), positions.end());
    return positions;
}

void ComListView::SelectRecords(const std::vector<int>& positions) {
    // Consecutive rows go in as one range: a match of many records is one
    // selection step, not one per row.
    QItemSelection selection;
    const int nRows = m_pModel->rowCount();
    for (size_t i = 0; i < positions.size();) {
        size_t j = i;
        while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1)
            ++j;
        if (positions[i] >= 0 && positions[j] < nRows)
            selection.select(m_pModel->index(positions[i], 0),
                             m_pModel->index(positions[j], ComListModel::kColumns - 1));
        i = j + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (selection.isEmpty())
        return;
    const QModelIndex first = selection.first().topLeft();
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    scrollTo(first, QAbstractItemView::PositionAtCenter);
}

void ComListView::SelectAllRecords() {
    selectAll();
}

void ComListView::keyPressEvent(QKeyEvent* pEvent) {
    if (pEvent == QKeySequence::Copy) {
        CopySelection();
        pEvent->accept();
        return;
    }
    // The keys move from the rows in sight: while the view follows, a
    // current row left far above would make PageUp or Up jump there.
    const int nRows = m_pModel->rowCount();
    const QModelIndex current = currentIndex();
    if (m_pFollower->IsFollowing() && nRows > 0 &&
        (!current.isValid() || !viewport()->rect().intersects(visualRect(current))))
        selectionModel()->setCurrentIndex(m_pModel->index(nRows - 1, std::max(0, current.column())),
                                          QItemSelectionModel::NoUpdate);
    QTableView::keyPressEvent(pEvent);
}

void ComListView::CopySelection() {
    QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QString strText;
    for (const QModelIndex& row : rows) {
        for (int nColumn = 0; nColumn < ComListModel::kColumns; ++nColumn) {
            if (nColumn > 0) {
                strText += QLatin1Char('\t');
            }
            strText += m_pModel->data(m_pModel->index(row.row(), nColumn)).toString();
        }
        strText += QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(strText);
}
