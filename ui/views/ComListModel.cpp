/*
 * Keeps a bounded copy of the capture's records and serves them as table rows. AppendRecords adds
 * at the end and removes from the front when the table is full, so a record's row number shrinks
 * after a drop. Both it and Clear wrap their changes in the begin and end calls that keep attached
 * views in step.
 */
#include "ui/views/ComListModel.h"

#include "core/RecordTableText.h"
#include "records/ValueCodes.h"
#include "render/TimeFormat.h"
#include "render/ValueFormat.h"
#include "ui/views/ViewText.h"

#include <algorithm>

ComListModel::ComListModel(const QStringList& headers, QObject* pParent)
    : QAbstractTableModel(pParent), m_headers(headers) {
    // The table's full size, so it never reallocates while a capture runs.
    m_records.reserve(kMaxRows);
    // Stands until the view sets a colour picked for its own palette.
    m_lineEventColor = LineEventColor({Qt::white});
}

int ComListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

int ComListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

std::string ComListModel::FormatCell(const ComRecord& record, int nColumn) {
    return FormatTableCell(record, nColumn);
}

QVariant ComListModel::data(const QModelIndex& index, int nRole) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_records.size()) ||
        index.column() >= kColumns) {
        return {};
    }
    switch (nRole) {
    case Qt::DisplayRole:
        return ViewTextFromWin1252(FormatCell(GetRecord(index.row()), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        if (IsLineEvent(GetRecord(index.row()).value))
            return m_lineEventColor;
        return {};
    default:
        return {};
    }
}

QVariant ComListModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const {
    return HeadingData(m_headers, kColumns, nSection, orientation, nRole);
}

void ComListModel::Clear() {
    // An empty table would give the removal below the invalid range 0 to -1.
    if (m_records.empty()) {
        return;
    }
    // A removal rather than a model reset, which would also reset the
    // column widths the view has set.
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_records.size()) - 1);
    m_records.clear();
    endRemoveRows();
}

// pRecords must not point into this table, whose storage shifts on a drop. With 49000 rows and 500
// records, the first pass adds 152 and fills the table; the second drops 24576 rows and adds the
// other 348, leaving 24924.
void ComListModel::AppendRecords(const ComRecord* pRecords, int nCount) {
    int nDone = 0;
    while (nDone < nCount) {
        // Tested only while a record is still waiting, so the table may rest at exactly kMaxRows.
        if (m_records.size() >= static_cast<size_t>(kMaxRows)) {
            // The oldest half goes at once; the rows keep the buffer
            // positions they show.
            beginRemoveRows(QModelIndex(), 0, kDropRows - 1);
            m_records.erase(m_records.begin(), m_records.begin() + kDropRows);
            endRemoveRows();
        }
        const int nRows = static_cast<int>(m_records.size());
        // At least 1, since a full table has just made room; the insert range is therefore valid
        // and the loop ends.
        const int nTake = std::min(kMaxRows - nRows, nCount - nDone);
        beginInsertRows(QModelIndex(), nRows, nRows + nTake - 1);
        m_records.insert(m_records.end(), pRecords + nDone, pRecords + nDone + nTake);
        endInsertRows();
        nDone += nTake;
    }
}
