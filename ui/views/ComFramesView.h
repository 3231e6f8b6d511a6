#pragma once
#include "ui/views/ComFramesModel.h"
#include "ui/views/ComTableView.h"

// The frames layout: one row per frame or line event of the capture (see
// ComFramesModel), as a table like the records' one. Its positions are
// rows: F8 stops at line events, bad CRCs and requests without an answer,
// find at the frames that hold the sequence, and the records it holds are
// the frames' first ones (ComFramesModel::GetHeads). The Modbus columns
// show only with the protocol on.
class ComFramesView : public ComTableView {
    Q_OBJECT
  public:
    // The widest text of each column but the last shown (Windows-1252).
    static constexpr const char* kColumnSamples[kFrameColumns] = {
        "0000000",
        "1193:02:47.295",
        "COM255",
        "4096",
        "00 00 00 00 00 00 00 00 00 00 00 00",
        "247",
        "0x10 Write Multiple Registers",
        "",
        "99999.999 ms"};

    // The headings of the columns, in column order; texts the cells use.
    ComFramesView(const QStringList& headers, const FrameTableTexts& texts,
                  const FrameOptions& options, QWidget* pParent = nullptr);

    void ClearView(bool bKeepText) override;
    void AppendRecords(const ComRecord* pRecords, int nCount) override;
    int GetPrintLayout() const override;
    std::span<const ComRecord> GetViewRecords() const override;
    int NextLineEvent(int nFrom, bool bForward) const override;
    std::vector<int> NextSequence(std::span<const uint8_t> sequence, int nPort, int nFrom,
                                  bool bForward) const override;

    // Closes the frames whose port has been idle for the gap at llNowTicks,
    // or all open ones (the records ended), and shows them.
    void CloseIdle(int64_t llNowTicks);
    void Flush();
    // The capture run ended: its frames close and its waiting requests no
    // longer take answers (CFrameStream::EndRun).
    void EndRun();
    // Empties the view and reads what comes next with these options.
    void SetOptions(const FrameOptions& options);

    ComFramesModel* GetModel() const { return m_pModel; }

  protected:
    void SetWarningColor(const QColor& color) override;

  private:
    // Runs a change of the rows that may drop the oldest ones.
    template <typename Change> void ChangeRows(Change change);
    // Runs a change that closes frames, bringing new rows into sight.
    template <typename Close> void CloseFrames(Close close);
    void ShowColumns();

    ComFramesModel* m_pModel;
    FrameTableTexts m_texts;
};
