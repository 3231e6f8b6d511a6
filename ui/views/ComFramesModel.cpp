/*
 * Feeds capture records to a frame stream and turns the frames it closes into table rows. Feeding,
 * closing idle frames, flushing and ending a run all finish in TakeFrames, which compares the
 * stream's frame count with the rows held and announces the difference to the view. Row n of
 * m_heads stands for frame n of the stream, so whatever removes from one must remove the same from
 * the other. Cell text is formatted from the frame when the view asks.
 */
#include "ui/views/ComFramesModel.h"

#include "ui/views/ComTableView.h"
#include "ui/views/ViewText.h"

#include <algorithm>

namespace {

// Records go into the stream in pieces no larger than this, so a whole
// buffer refilled at once never makes more new rows than one drop frees.
constexpr int kFeedChunk = 4096;

} // namespace

ComFramesModel::ComFramesModel(const QStringList& headers, FrameTableTexts texts,
                               const FrameOptions& options, QObject* pParent)
    : QAbstractTableModel(pParent), m_stream(options), m_headers(headers),
      m_texts(std::move(texts)) {
    // Room for the full table at once, so growing to kMaxRows rows does not move the storage that
    // GetHeads hands out.
    m_heads.reserve(kMaxRows);
    m_warningColor = LineEventColor({Qt::white});
}

int ComFramesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_heads.size());
}

int ComFramesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFrameColumns;
}

// The time base comes from the row's head, so a row keeps the one in force when it was added. nRow
// is not checked here and must be an existing row.
QString ComFramesModel::CellText(int nRow, int nColumn) const {
    return ViewTextFromWin1252(
        FormatFrameCell(GetFrame(nRow), nColumn,
                        static_cast<int8_t>(m_heads[static_cast<size_t>(nRow)].timeBase), m_texts));
}

QString ComFramesModel::ShownBytes(const ComFrame& frame) const {
    if (frame.bytes.size() <= kShownBytes)
        return ViewTextFromWin1252(FormatFrameCell(frame, FRAME_COLUMN_BYTES, 0, m_texts));
    // A cut copy goes to the formatter, so the cost stays bounded however long the frame is. A
    // frame of 300 bytes shows its first 256 and the ellipsis; one of exactly 256 took the branch
    // above and shows whole.
    ComFrame shown;
    shown.bytes.assign(frame.bytes.begin(), frame.bytes.begin() + kShownBytes);
    return ViewTextFromWin1252(FormatFrameCell(shown, FRAME_COLUMN_BYTES, 0, m_texts)) +
           QStringLiteral(" \u2026");
}

QVariant ComFramesModel::data(const QModelIndex& index, int nRole) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_heads.size()) ||
        index.column() >= kFrameColumns) {
        return {};
    }
    switch (nRole) {
    case Qt::DisplayRole:
        if (index.column() == FRAME_COLUMN_BYTES)
            return ShownBytes(GetFrame(index.row()));
        return CellText(index.row(), index.column());
    // CopySelection asks for this role first, so copied text holds the bytes that the display role
    // cuts.
    case ComTableView::kWholeTextRole:
        return CellText(index.row(), index.column());
    case Qt::ToolTipRole:
        // A long frame or exception shows cut; the tip holds it whole.
        if (index.column() == FRAME_COLUMN_BYTES || index.column() == FRAME_COLUMN_FUNCTION ||
            index.column() == FRAME_COLUMN_CRC)
            return CellText(index.row(), index.column());
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        // Judged anew at each request, so the colour follows when a frame's reading changes.
        if (IsWarningFrame(GetFrame(index.row())))
            return m_warningColor;
        return {};
    default:
        return {};
    }
}

QVariant ComFramesModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const {
    return HeadingData(m_headers, kFrameColumns, nSection, orientation, nRole);
}

void ComFramesModel::SetOptions(const FrameOptions& options) {
    // The rows must go while they still match the old stream; the new one starts without frames.
    Clear();
    m_stream = CFrameStream(options);
}

void ComFramesModel::Clear() {
    if (m_heads.empty()) {
        // Without rows the stream may still hold an open frame, so it is reset too. The removal
        // below would get the invalid range 0 to -1 here.
        m_stream.Reset();
        return;
    }
    // A removal rather than a model reset, which would also reset the
    // column widths the view has set.
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_heads.size()) - 1);
    m_heads.clear();
    m_stream.Reset();
    endRemoveRows();
}

// Feeds the records piece by piece and takes the frames after each piece, so the table can drop
// rows in between. 10000 records go in as 4096, 4096 and 1808. A count of zero or less does
// nothing.
int ComFramesModel::AppendRecords(const ComRecord* pRecords, int nCount) {
    int nDropped = 0;
    for (int nDone = 0; nDone < nCount;) {
        const int nTake = std::min(kFeedChunk, nCount - nDone);
        const std::span<const ComRecord> chunk(pRecords + nDone, static_cast<size_t>(nTake));
        // Set before TakeFrames, which stamps it on the new rows; CloseIdle, Flush and EndRun
        // reuse the last one.
        m_nTimeBase = chunk.back().timeBase;
        m_stream.Add(chunk);
        nDropped += TakeFrames();
        nDone += nTake;
    }
    return nDropped;
}

int ComFramesModel::CloseIdle(int64_t llNowTicks) {
    m_stream.CloseIdle(llNowTicks);
    return TakeFrames();
}

int ComFramesModel::Flush() {
    m_stream.Flush();
    return TakeFrames();
}

int ComFramesModel::EndRun() {
    m_stream.EndRun();
    return TakeFrames();
}

int ComFramesModel::TakeFrames() {
    int nDropped = 0;
    // Unsigned, so the stream must hold at least as many frames as there are rows.
    const size_t nNew = m_stream.GetCount() - m_heads.size();
    // With 49000 rows and 200 new frames the sum passes 49152: 24576 rows go, 24424 stay, and the
    // insert below makes 24624. The removal needs kDropRows rows to be there, which holds as long
    // as nNew is no larger than kDropRows.
    if (nNew > 0 && m_heads.size() + nNew > static_cast<size_t>(kMaxRows)) {
        beginRemoveRows(QModelIndex(), 0, kDropRows - 1);
        m_stream.DropOldest(kDropRows);
        m_heads.erase(m_heads.begin(), m_heads.begin() + kDropRows);
        endRemoveRows();
        nDropped = kDropRows;
    }
    if (nNew > 0) {
        const int nRows = static_cast<int>(m_heads.size());
        beginInsertRows(QModelIndex(), nRows, nRows + static_cast<int>(nNew) - 1);
        // Counted after the drop, which shortened both sides alike, so this is still the first
        // frame without a row.
        for (size_t i = m_heads.size(); i < m_stream.GetCount(); ++i) {
            const ComFrame& frame = m_stream.GetFrame(i);
            ComRecord head;
            head.value = static_cast<int16_t>(
                frame.IsEvent() || frame.bytes.empty() ? frame.nEvent : frame.bytes[0]);
            head.index = static_cast<int32_t>(frame.nFirstRecord);
            head.timeBase = m_nTimeBase;
            head.port = frame.nPort;
            head.sinceStart = frame.llFirstTicks;
            m_heads.push_back(head);
        }
        endInsertRows();
    }
    // Comes after the insert, so a changed frame that is also new already has its row.
    for (const size_t nRow : m_stream.TakeChanged()) {
        if (nRow < m_heads.size())
            emit dataChanged(index(static_cast<int>(nRow), 0),
                             index(static_cast<int>(nRow), kFrameColumns - 1));
    }
    return nDropped;
}
