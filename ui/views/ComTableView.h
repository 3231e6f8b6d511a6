#pragma once
#include "ui/views/CCaptureView.h"
#include "ui/views/CViewFollower.h"

#include <QStringList>
#include <QTableView>

#include <vector>

// What both table layouts share: one row per record or frame in the
// fixed-pitch view font, whole rows selected, each column as wide as the
// widest text it shows or its heading, the last shown column taking what
// width of the window is left over. It follows the newest row (see
// CViewFollower) and keeps the rows in sight and the selected ones where
// they are when the oldest rows go. Cells are drawn straight, in the
// warning colour the model gives as its foreground.
class ComTableView : public QTableView, public CCaptureView {
    Q_OBJECT
  public:
    // Blank space left and right of a cell's text.
    static constexpr int kCellMargin = 4;
    // The role in which a model gives a cell's whole text where it shows
    // only part of it; copies take it.
    static constexpr int kWholeTextRole = Qt::UserRole;

    void ShowNewest() override;
    void ScrollToEnd() override;
    CViewFollower& GetFollower() override { return *m_pFollower; }
    std::vector<int> GetSelectedRecords() const override;
    void SelectRecords(const std::vector<int>& positions) override;
    // The selected rows as tab-separated lines of their shown columns, each
    // cell's text whole.
    void CopySelection() override;
    void SelectAllRecords() override;

  protected:
    // The view takes the model. Cells of the elide columns that do not fit
    // end in "…"; the others are cut at the column's edge. The first elide
    // column yields in a narrow window, down to half its width, so the
    // columns after it stay in sight (see FitYieldingColumn).
    ComTableView(QAbstractItemModel* pModel, std::vector<int> elideColumns, QWidget* pParent);

    // Sizes each column for its sample (Windows-1252) or its heading.
    void SizeColumns(const QStringList& samples);
    // The colour warning rows are drawn in: the line-event colour of the
    // palette's row colours.
    virtual void SetWarningColor(const QColor& color) = 0;
    void PickWarningColor();
    // The last shown column: the room the others leave, never less than its
    // own text needs.
    void FitLastColumn();
    // The yielding column: as wide as its text needs, or narrower, to half
    // that, when the last shown column would otherwise leave the window;
    // unless the user has sized it.
    void FitYieldingColumn();
    // After nDropped rows went from the top: a view that does not follow
    // stays on the rows it showed at scroll value nTop.
    void KeepPlace(int nTop, int nDropped);

    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

    CViewFollower* m_pFollower;

  private:
    int LastShownColumn() const;

    // Each column's width for its sample or heading, from SizeColumns.
    std::vector<int> m_sampleWidths;
    int m_nYieldingColumn = -1;
    // The width FitYieldingColumn gave it last.
    int m_nYieldingWidth = 0;
};
