#pragma once
#include "core/RecordTableText.h"
#include "records/ComRecord.h"

#include <QAbstractTableModel>
#include <QColor>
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
    static constexpr int kColumns = kTableColumns;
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

    // The colour of line-event rows; the view picks it for its palette.
    void SetLineEventColor(const QColor& color) { m_lineEventColor = color; }
    const QColor& GetLineEventColor() const { return m_lineEventColor; }

    const ComRecord& GetRecord(int nRow) const { return m_records[static_cast<size_t>(nRow)]; }
    // The records of all rows, in row order.
    std::span<const ComRecord> GetRecords() const { return m_records; }

    // The text of one cell, Windows-1252 (see FormatTableCell).
    static std::string FormatCell(const ComRecord& record, int nColumn);

  private:
    std::vector<ComRecord> m_records;
    QStringList m_headers;
    QColor m_lineEventColor;
};
