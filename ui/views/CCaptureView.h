#pragma once
#include "records/ComRecord.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class CViewFollower;

// What the main frame asks of whichever view shows the capture. Both views
// take records in chunks and are told separately when to bring the newest
// output into sight, so a refill of a whole buffer costs one display update
// and not one per chunk. All calls are made on the user-interface thread.
//
// A view follows the newest record only while the user leaves it at its
// end (see CViewFollower); otherwise records arrive below what the user
// reads, and neither the position nor the selection moves.
class CCaptureView {
  public:
    virtual ~CCaptureView() = default;

    // Empties the view. The edit view keeps its unfinished lines when
    // bKeepText is true; the list view always drops every row.
    virtual void ClearView(bool bKeepText) = 0;

    // Adds nCount records in capture order. Each record carries its position
    // in the capture buffer (ComRecord::index).
    virtual void AppendRecords(const ComRecord* pRecords, int nCount) = 0;

    // Shows what was appended: while the view follows, the last row or the
    // text up to its end comes into sight; otherwise the view stays on the
    // records it shows, with its selection.
    virtual void ShowNewest() = 0;
    // Shows the newest output, the last row or the text up to its end, and
    // follows it from now on.
    virtual void ScrollToEnd() = 0;
    // Whether the view follows, and the button that resumes following.
    virtual CViewFollower& GetFollower() = 0;

    // The layout of this view's printout: kPrintLayoutTable or
    // kPrintLayoutBlocks.
    virtual int GetPrintLayout() const = 0;

    // The records the view holds (rows, or renderings in its text), in
    // capture order; searches run over these, by position.
    virtual std::span<const ComRecord> GetViewRecords() const = 0;
    // Positions of the records the user has selected, ascending.
    virtual std::vector<int> GetSelectedRecords() const = 0;
    // Selects exactly the records at these positions and scrolls the first
    // to the middle of the view, where what lies around it shows too.
    virtual void SelectRecords(const std::vector<int>& positions) = 0;
    // The selection as the view shows it, as text on the clipboard; nothing
    // without one.
    virtual void CopySelection() = 0;
    // Selects every record the view holds.
    virtual void SelectAllRecords() = 0;

    // Where F8 and the find bar stop, by position, from nFrom on forward or
    // back (nFrom itself included); -1 or nothing when no such place lies
    // there. By default over GetViewRecords: the next line-event record, and
    // the next run of nPort's records (0: any port) that sent sequence.
    virtual int NextLineEvent(int nFrom, bool bForward) const;
    virtual std::vector<int> NextSequence(std::span<const uint8_t> sequence, int nPort, int nFrom,
                                          bool bForward) const;

    // Called whenever the selection changes.
    void SetSelectionHandler(std::function<void()> handler) { m_onSelection = std::move(handler); }

  protected:
    CCaptureView() = default;
    CCaptureView(const CCaptureView&) = default;
    CCaptureView& operator=(const CCaptureView&) = default;

    void OnSelectionChanged() {
        if (m_onSelection)
            m_onSelection();
    }

  private:
    std::function<void()> m_onSelection;
};
