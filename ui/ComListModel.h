#pragma once
#include "core/ComRecord.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <span>
#include <string>
#include <vector>

// The rows of the list view: one capture record per row, seven columns. The
// model keeps the records themselves and renders a cell only when the view
// asks for it, which it does for the rows it paints; appending a chunk of
// records therefore costs a copy, not seven texts per record.
//
// The table is bounded: when a record arrives while it holds kMaxRows rows,
// the oldest kDropRows go in one removal before the record is added.
class ComListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kColumns = 7;
    static constexpr int kMaxRows = 49152;
    static constexpr int kDropRows = 24576;

    // The headings of the seven columns, in column order.
    explicit ComListModel(const QStringList& headers, QObject* pParent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation,
                        int nRole = Qt::DisplayRole) const override;

    void Clear();
    void AppendRecords(const ComRecord* pRecords, int nCount);

    const ComRecord& GetRecord(int nRow) const { return m_records[static_cast<size_t>(nRow)]; }
    // The records of all rows, in row order.
    std::span<const ComRecord> GetRecords() const { return m_records; }

    // The text of one cell, Windows-1252: 0 the buffer position "%05ld",
    // 1 the time since start, 2 the interval in the record's time base,
    // 3 the port, 4 the value in the record's display mode (empty for ASCII
    // records, which column 5 shows anyway), 5 the value as ASCII, 6 the
    // name of the time base.
    static std::string FormatCell(const ComRecord& record, int nColumn);

  private:
    std::vector<ComRecord> m_records;
    QStringList m_headers;
};
