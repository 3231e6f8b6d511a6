#pragma once
#include "ui/views/CCaptureView.h"
#include "ui/views/CViewFollower.h"
#include "ui/views/ComListModel.h"

#include <QTableView>

// The capture as a table, one row per record, in the fixed-pitch view font.
// Each column is as wide as the widest text it shows, measured in that font,
// or as its heading, whichever is wider; the last column takes whatever
// width of the window is left over, so the table spans the window. The view
// only turns records into
// rows and keeps its own size bounded (see ComListModel); when records are
// shown is the main frame's business. When the oldest rows go, the rows in
// sight and the selected ones stay where they are.
class ComListView : public QTableView, public CCaptureView {
    Q_OBJECT
  public:
    // The widest text of each column (Windows-1252): a buffer position of
    // seven digits, a full clock reading in both time columns (a number of a
    // microsecond time base takes no more), a port, a value's name, the
    // longest time base name.
    static constexpr const char* kColumnSamples[ComListModel::kColumns] = {
        "0000000", "1193:02:47.295", "1193:02:47.295", "9", "<NUL>", "<NUL>", "Absolut"};
    // Blank space left and right of a cell's text.
    static constexpr int kCellMargin = 4;

    // The headings of the seven columns, in column order.
    explicit ComListView(const QStringList& headers, QWidget* pParent = nullptr);

    void ClearView(bool bKeepText) override;
    void AppendRecords(const ComRecord* pRecords, int nCount) override;
    void ShowNewest() override;
    void ScrollToEnd() override;
    CViewFollower& GetFollower() override { return *m_pFollower; }
    int GetPrintLayout() const override;
    std::span<const ComRecord> GetViewRecords() const override;
    std::vector<int> GetSelectedRecords() const override;
    void SelectRecords(const std::vector<int>& positions) override;
    // The selected rows as tab-separated lines on the clipboard.
    void CopySelection() override;
    void SelectAllRecords() override;

    ComListModel* GetModel() const { return m_pModel; }

  protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

  private:
    // Line events in a colour that reads on both row colours of the palette.
    void PickLineEventColor();
    // The last column: the room the others leave, never less than its own
    // text needs.
    void FitLastColumn();

    int m_nLastColumnWidth = 0;
    ComListModel* m_pModel;
    CViewFollower* m_pFollower;
};
