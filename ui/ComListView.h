#pragma once
#include "ui/CCaptureView.h"
#include "ui/ComListModel.h"

#include <QTableView>

// The capture as a table, one row per record, in the fixed-pitch view font
// with the column widths of the program's report layout. The view only turns
// records into rows and keeps its own size bounded (see ComListModel); when
// records are shown is the main frame's business.
class ComListView : public QTableView, public CCaptureView {
    Q_OBJECT
  public:
    static constexpr int kColumnWidths[ComListModel::kColumns] = {60, 120, 100, 110, 90, 60, 80};

    // The headings of the seven columns, in column order.
    explicit ComListView(const QStringList& headers, QWidget* pParent = nullptr);

    void ClearView(bool bKeepText) override;
    void AppendRecords(const ComRecord* pRecords, int nCount) override;
    void ScrollToEnd() override;

    ComListModel* GetModel() const { return m_pModel; }

  protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

  private:
    // The selected rows as tab-separated lines on the clipboard.
    void CopySelection();

    ComListModel* m_pModel;
};
