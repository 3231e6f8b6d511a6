#pragma once
#include "ui/views/ComListModel.h"
#include "ui/views/ComTableView.h"

// The capture as a table, one row per record (see ComTableView). The view
// only turns records into rows and keeps its own size bounded (see
// ComListModel); when records are shown is the main frame's business.
class ComListView : public ComTableView {
    Q_OBJECT
  public:
    // The widest text of each column (Windows-1252): a buffer position of
    // seven digits, a full clock reading in both time columns (a number of a
    // microsecond time base takes no more), a port, a value's name, the
    // longest time base name.
    static constexpr const char* kColumnSamples[ComListModel::kColumns] = {
        "0000000", "1193:02:47.295", "1193:02:47.295", "9", "<NUL>", "<NUL>", "Absolut"};

    // The headings of the seven columns, in column order.
    explicit ComListView(const QStringList& headers, QWidget* pParent = nullptr);

    void ClearView(bool bKeepText) override;
    void AppendRecords(const ComRecord* pRecords, int nCount) override;
    int GetPrintLayout() const override;
    std::span<const ComRecord> GetViewRecords() const override;

    ComListModel* GetModel() const { return m_pModel; }

  protected:
    void SetWarningColor(const QColor& color) override;

  private:
    ComListModel* m_pModel;
};
