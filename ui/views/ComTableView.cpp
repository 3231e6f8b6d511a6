#include "ui/views/ComTableView.h"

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
    CCellDelegate(std::vector<int> elideColumns, QObject* pParent)
        : QStyledItemDelegate(pParent), m_elideColumns(std::move(elideColumns)) {}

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
        QString strText = index.data(Qt::DisplayRole).toString();
        if (strText.isEmpty()) {
            return;
        }
        pPainter->save();
        pPainter->setFont(option.font);
        // A selected row keeps the highlight's text colour, so the selection
        // reads the same on every row; otherwise a warning row is in its own.
        const QVariant foreground = index.data(Qt::ForegroundRole);
        pPainter->setPen(bSelected || !foreground.canConvert<QColor>()
                             ? option.palette.color(group, bSelected ? QPalette::HighlightedText
                                                                     : QPalette::Text)
                             : foreground.value<QColor>());
        const QRect textRect =
            option.rect.adjusted(ComTableView::kCellMargin, 0, -ComTableView::kCellMargin, 0);
        if (std::find(m_elideColumns.begin(), m_elideColumns.end(), index.column()) !=
            m_elideColumns.end()) {
            const QFontMetrics metrics(option.font);
            // Laid out only when it may not fit.
            if (strText.size() * metrics.maxWidth() > textRect.width())
                strText = metrics.elidedText(strText, Qt::ElideRight, textRect.width());
        }
        pPainter->setClipRect(textRect);
        pPainter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           strText);
        pPainter->restore();
    }

  private:
    std::vector<int> m_elideColumns;
};

} // namespace

ComTableView::ComTableView(QAbstractItemModel* pModel, std::vector<int> elideColumns,
                           QWidget* pParent)
    : QTableView(pParent), m_pFollower(new CViewFollower(
                               this,
                               [this] {
                                   if (model()->rowCount() > 0)
                                       scrollToBottom();
                               },
                               [this] { return selectionModel()->hasSelection(); })) {
    pModel->setParent(this);
    setModel(pModel);
    m_nYieldingColumn = elideColumns.empty() ? -1 : elideColumns.front();
    setItemDelegate(new CCellDelegate(std::move(elideColumns), this));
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
    // A column the user widens or narrows takes its room from the last one.
    connect(pColumns, &QHeaderView::sectionResized, this, [this](int nColumn) {
        if (nColumn < LastShownColumn())
            FitLastColumn();
    });
}

void ComTableView::SizeColumns(const QStringList& samples) {
    const QFontMetricsF metrics(font());
    m_sampleWidths.clear();
    for (int nColumn = 0; nColumn < model()->columnCount(); ++nColumn) {
        const QString strSample = nColumn < samples.size() ? samples[nColumn] : QString();
        const qreal dText = metrics.horizontalAdvance(strSample);
        const int nCell = static_cast<int>(std::ceil(dText)) + 2 * kCellMargin;
        m_sampleWidths.push_back(std::max(nCell, horizontalHeader()->sectionSizeHint(nColumn)));
        setColumnWidth(nColumn, m_sampleWidths.back());
    }
    m_nYieldingWidth =
        m_nYieldingColumn >= 0 && static_cast<size_t>(m_nYieldingColumn) < m_sampleWidths.size()
            ? m_sampleWidths[static_cast<size_t>(m_nYieldingColumn)]
            : 0;
}

void ComTableView::PickWarningColor() {
    SetWarningColor(LineEventColor(
        {palette().color(QPalette::Base), palette().color(QPalette::AlternateBase)}));
}

void ComTableView::changeEvent(QEvent* pEvent) {
    QTableView::changeEvent(pEvent);
    if (pEvent->type() == QEvent::PaletteChange) {
        PickWarningColor();
        viewport()->update();
    }
}

void ComTableView::resizeEvent(QResizeEvent* pEvent) {
    // Also called when the viewport alone changes, as a scroll bar comes or
    // goes.
    QTableView::resizeEvent(pEvent);
    FitYieldingColumn();
    FitLastColumn();
}

void ComTableView::FitYieldingColumn() {
    const int nLast = LastShownColumn();
    const int nColumn = m_nYieldingColumn;
    if (nColumn < 0 || nColumn >= nLast || isColumnHidden(nColumn) ||
        static_cast<size_t>(nLast) >= m_sampleWidths.size())
        return;
    // A width the user gave it stays.
    if (columnWidth(nColumn) != m_nYieldingWidth)
        return;
    int nOthers = m_sampleWidths[static_cast<size_t>(nLast)];
    for (int n = 0; n < nLast; ++n)
        if (n != nColumn && !isColumnHidden(n))
            nOthers += columnWidth(n);
    const int nSample = m_sampleWidths[static_cast<size_t>(nColumn)];
    m_nYieldingWidth = std::clamp(viewport()->width() - nOthers, nSample / 2, nSample);
    setColumnWidth(nColumn, m_nYieldingWidth);
}

int ComTableView::LastShownColumn() const {
    int nLast = model()->columnCount() - 1;
    while (nLast > 0 && isColumnHidden(nLast))
        --nLast;
    return nLast;
}

void ComTableView::FitLastColumn() {
    const int nLast = LastShownColumn();
    if (nLast < 0 || static_cast<size_t>(nLast) >= m_sampleWidths.size())
        return;
    int nOthers = 0;
    for (int nColumn = 0; nColumn < nLast; ++nColumn)
        if (!isColumnHidden(nColumn))
            nOthers += columnWidth(nColumn);
    const int nWidth =
        std::max(m_sampleWidths[static_cast<size_t>(nLast)], viewport()->width() - nOthers);
    if (columnWidth(nLast) != nWidth)
        setColumnWidth(nLast, nWidth);
}

void ComTableView::KeepPlace(int nTop, int nDropped) {
    // The scroll bar counts rows from the top: rows dropped there would
    // move the view onto later rows.
    if (nDropped > 0 && !m_pFollower->IsFollowing())
        verticalScrollBar()->setValue(std::max(0, nTop - nDropped));
}

void ComTableView::ShowNewest() {
    if (m_pFollower->IsFollowing() && model()->rowCount() > 0) {
        const CViewFollower::CUpdate update(*m_pFollower);
        // Vertically only: the columns stay where the user scrolled them.
        scrollToBottom();
    }
}

void ComTableView::ScrollToEnd() {
    m_pFollower->Resume();
}

std::vector<int> ComTableView::GetSelectedRecords() const {
    std::vector<int> positions;
    for (const QModelIndex& row : selectionModel()->selectedRows())
        positions.push_back(row.row());
    std::sort(positions.begin(), positions.end());
    return positions;
}

void ComTableView::SelectRecords(const std::vector<int>& positions) {
    // Consecutive rows go in as one range: a match of many records is one
    // selection step, not one per row.
    QItemSelection selection;
    const int nRows = model()->rowCount();
    const int nLastColumn = model()->columnCount() - 1;
    for (size_t i = 0; i < positions.size();) {
        size_t j = i;
        while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1)
            ++j;
        if (positions[i] >= 0 && positions[j] < nRows)
            selection.select(model()->index(positions[i], 0),
                             model()->index(positions[j], nLastColumn));
        i = j + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (selection.isEmpty())
        return;
    const QModelIndex first = selection.first().topLeft();
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    scrollTo(first, QAbstractItemView::PositionAtCenter);
}

void ComTableView::SelectAllRecords() {
    selectAll();
}

void ComTableView::keyPressEvent(QKeyEvent* pEvent) {
    if (pEvent == QKeySequence::Copy) {
        CopySelection();
        pEvent->accept();
        return;
    }
    // The keys move from the rows in sight: while the view follows, a
    // current row left far above would make PageUp or Up jump there.
    const int nRows = model()->rowCount();
    const QModelIndex current = currentIndex();
    if (m_pFollower->IsFollowing() && nRows > 0 &&
        (!current.isValid() || !viewport()->rect().intersects(visualRect(current))))
        selectionModel()->setCurrentIndex(model()->index(nRows - 1, std::max(0, current.column())),
                                          QItemSelectionModel::NoUpdate);
    QTableView::keyPressEvent(pEvent);
}

void ComTableView::CopySelection() {
    QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QString strText;
    for (const QModelIndex& row : rows) {
        bool bFirst = true;
        for (int nColumn = 0; nColumn < model()->columnCount(); ++nColumn) {
            if (isColumnHidden(nColumn))
                continue;
            if (!bFirst) {
                strText += QLatin1Char('\t');
            }
            bFirst = false;
            const QModelIndex cell = model()->index(row.row(), nColumn);
            const QVariant whole = model()->data(cell, kWholeTextRole);
            strText += (whole.isValid() ? whole : model()->data(cell)).toString();
        }
        strText += QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(strText);
}
