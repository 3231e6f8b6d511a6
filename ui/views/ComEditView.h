#pragma once
#include "ui/views/CCaptureView.h"
#include "ui/views/CViewFollower.h"
#include "ui/views/ComEditText.h"

#include <QPlainTextEdit>

// The capture as running text: each block two lines, the first port's
// traffic above the second's, aligned in time (see ComEditText). Read-only,
// black on white whatever the desktop theme, in the fixed-pitch view font.
// The widget is edited in place for each display update rather than given
// its whole text anew, so a chunk of records costs only the lines it adds.
// An update keeps the selection and, unless the view follows, the lines in
// sight on the same text, wherever the edit moved it.
class ComEditView : public QPlainTextEdit, public CCaptureView {
    Q_OBJECT
  public:
    explicit ComEditView(QWidget* pParent = nullptr);

    void ClearView(bool bKeepText) override;
    void AppendRecords(const ComRecord* pRecords, int nCount) override;
    void ShowNewest() override;
    void ScrollToEnd() override;
    CViewFollower& GetFollower() override { return *m_pFollower; }
    int GetPrintLayout() const override;
    std::span<const ComRecord> GetViewRecords() const override;
    std::vector<int> GetSelectedRecords() const override;
    void SelectRecords(const std::vector<int>& positions) override;
    // The selected text as the view shows it.
    void CopySelection() override;
    void SelectAllRecords() override;

    // Rebuilds the shown text from the lines; the caret goes to its end
    // while the view follows and nothing is selected.
    void ShowText();

    const ComEditText& GetText() const { return m_text; }
    // The colour line events are drawn in, for the view's background.
    QColor GetLineEventColor() const;
    int GetLineChars() const { return m_text.GetLineChars(); }

  protected:
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    void UpdateLineChars();
    void ApplyUpdate();
    // Puts the caret at the end unless text is selected.
    void CaretToEnd();
    // Line events drawn in their colour, in the widget text from nFrom on.
    void ColourLineEvents(int64_t nFrom);

    ComEditText m_text;
    CViewFollower* m_pFollower;
    // The records SelectRecords chose and the text selection it made for
    // them: while that selection stands, it means those records and not the
    // other port's records that lie between them.
    std::vector<int> m_chosen;
    int m_nChosenAnchor = -1;
    int m_nChosenPosition = -1;
    // ComEditText::GetDroppedRecords when m_chosen was last brought up to date.
    uint64_t m_llChosenDropped = 0;
};
