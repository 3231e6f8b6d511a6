#pragma once
#include "core/FrameTableText.h"
#include "frames/CFrameStream.h"
#include "records/ComRecord.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <span>
#include <vector>

// The rows of the frames layout: the records it is given cut into frames
// and read (CFrameStream), one frame or line event per row. Cells are
// rendered when the view asks for them. A frame shows once it has closed;
// a request's row changes when its answer (or the next request) comes.
//
// Bounded like the records' table: when new frames would take it past
// kMaxRows rows, the oldest kDropRows go in one removal.
class ComFramesModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kMaxRows = 49152;
    static constexpr int kDropRows = 24576;
    // The bytes a row shows at most, then "…": more than the widest column
    // on any screen holds. Drawing cuts the text at the column's edge, but
    // lays it out whole first, at a cost that grows with its length: the
    // hex of 4096 bytes in each row of long frames made repaints the most
    // of a capture's work.
    static constexpr size_t kShownBytes = 256;

    ComFramesModel(const QStringList& headers, FrameTableTexts texts, const FrameOptions& options,
                   QObject* pParent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation,
                        int nRole = Qt::DisplayRole) const override;

    // Empties the table and reads what comes next with these options.
    void SetOptions(const FrameOptions& options);
    const FrameOptions& GetOptions() const { return m_stream.GetOptions(); }
    bool IsModbus() const { return GetOptions().eProtocol == EFrameProtocol::ModbusRtu; }

    void Clear();
    // Each call returns the number of rows dropped from the top.
    int AppendRecords(const ComRecord* pRecords, int nCount);
    // See CFrameStream::CloseIdle and Flush.
    int CloseIdle(int64_t llNowTicks);
    int Flush();
    // See CFrameStream::EndRun.
    int EndRun();

    const ComFrame& GetFrame(int nRow) const {
        return m_stream.GetFrame(static_cast<size_t>(nRow));
    }
    // One record per row, standing for its frame: the first byte's (or the
    // line event's) port, value and time, with the time base the rows show.
    std::span<const ComRecord> GetHeads() const { return m_heads; }
    FrameCounts GetCounts(uint8_t nPort) const { return m_stream.GetCounts(nPort); }

    void SetWarningColor(const QColor& color) { m_warningColor = color; }
    const QColor& GetWarningColor() const { return m_warningColor; }

    // A cell's whole text, as copied and in the tooltip; shown too, but
    // for a long frame's bytes, of which the first kShownBytes show.
    QString CellText(int nRow, int nColumn) const;

  private:
    QString ShownBytes(const ComFrame& frame) const;
    // Rows for the frames the stream has closed since the last call, and
    // the rows whose reading changed; returns the rows dropped.
    int TakeFrames();

    CFrameStream m_stream;
    std::vector<ComRecord> m_heads;
    QStringList m_headers;
    FrameTableTexts m_texts;
    QColor m_warningColor;
    // The time base of the last record taken, which new rows show.
    uint8_t m_nTimeBase = 6;
};
