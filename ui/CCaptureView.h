#pragma once
#include "core/ComRecord.h"

// What the main frame asks of whichever view shows the capture. Both views
// take records in chunks and are told separately when to bring the newest
// output into sight, so a refill of a whole buffer costs one display update
// and not one per chunk. All calls are made on the user-interface thread.
class CCaptureView {
  public:
    virtual ~CCaptureView() = default;

    // Empties the view. The edit view keeps its unfinished lines when
    // bKeepText is true; the list view always drops every row.
    virtual void ClearView(bool bKeepText) = 0;

    // Adds nCount records in capture order. Each record carries its position
    // in the capture buffer (ComRecord::index).
    virtual void AppendRecords(const ComRecord* pRecords, int nCount) = 0;

    // Shows the newest output: the last row, or the text up to its end.
    virtual void ScrollToEnd() = 0;

    // The layout of this view's printout: ComPrintJob::kLayoutTable or
    // kLayoutBlocks.
    virtual int GetPrintLayout() const = 0;

  protected:
    CCaptureView() = default;
    CCaptureView(const CCaptureView&) = default;
    CCaptureView& operator=(const CCaptureView&) = default;
};
