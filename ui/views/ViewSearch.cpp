/*
 * Moves a capture view's selection to another line event or byte sequence, and measures the time
 * between the ends of a selection. Both searches hand FindAround a callable that turns a start
 * index into the positions found, an empty vector meaning no match. FindAround picks the start
 * from the selection, runs the callable up to twice and selects the result. GetSelectionSpan only
 * reads the view.
 */
#include "ui/views/ViewSearch.h"

#include "records/RecordSearch.h"
#include "render/TimeFormat.h"
#include "ui/views/CCaptureView.h"

#include <vector>

namespace {

// Runs find from beside the selection, then once more from the other end.
template <typename Find> CSearchResult FindAround(CCaptureView& view, bool bForward, Find find) {
    const int nRecords = static_cast<int>(view.GetViewRecords().size());
    const std::vector<int> selected = view.GetSelectedRecords();
    // Both directions count from the first selected record: with records 4 to 6 selected, forward
    // goes on at 5, where an overlapping run may begin, and backward at 3. At the ends of the view
    // nFrom can become nRecords or -1, so find has to accept both.
    int nFrom = bForward ? 0 : nRecords - 1;
    if (!selected.empty())
        nFrom = bForward ? selected.front() + 1 : selected.front() - 1;
    std::vector<int> found = find(nFrom);
    CSearchResult result = CSearchResult::Found;
    if (found.empty()) {
        // This pass does not stop at the old start, so a sole match that is already selected can
        // be found again and counts as Wrapped.
        found = find(bForward ? 0 : nRecords - 1);
        result = CSearchResult::Wrapped;
    }
    if (found.empty())
        return CSearchResult::NotFound;
    view.SelectRecords(found);
    return result;
}

} // namespace

int CCaptureView::NextLineEvent(int nFrom, bool bForward) const {
    return FindLineEvent(GetViewRecords(), nFrom, bForward);
}

std::vector<int> CCaptureView::NextSequence(std::span<const uint8_t> sequence, int nPort, int nFrom,
                                            bool bForward) const {
    return FindSequence(GetViewRecords(), sequence, nPort, nFrom, bForward);
}

CSearchResult JumpToLineEvent(CCaptureView& view, bool bForward) {
    return FindAround(view, bForward, [&view, bForward](int nFrom) {
        const int nFound = view.NextLineEvent(nFrom, bForward);
        return nFound < 0 ? std::vector<int>() : std::vector<int>{nFound};
    });
}

CSearchResult FindInView(CCaptureView& view, std::span<const uint8_t> sequence, int nPort,
                         bool bForward) {
    return FindAround(view, bForward, [&](int nFrom) {
        return view.NextSequence(sequence, nPort, nFrom, bForward);
    });
}

bool GetSelectionSpan(const CCaptureView& view, int nTimeBase, CSelectionSpan& span) {
    const std::vector<int> selected = view.GetSelectedRecords();
    const std::span<const ComRecord> records = view.GetViewRecords();
    // Takes the positions as ascending; only the two end records are read, so only they are
    // checked. On failure span stays untouched.
    if (selected.size() < 2 || selected.front() < 0 ||
        static_cast<size_t>(selected.back()) >= records.size())
        return false;
    const ComRecord& first = records[static_cast<size_t>(selected.front())];
    const ComRecord& last = records[static_cast<size_t>(selected.back())];
    // Both ports' clocks start together when the ports open, so the times
    // since start of two ports' records compare directly.
    const int64_t llTicks = last.sinceStart - first.sinceStart;
    if (nTimeBase >= TIME_BASE_US && nTimeBase <= TIME_BASE_1MIN) {
        // "3 ms" for a base of one unit, "12 × 200 ms" for one of several.
        std::string strName = GetTimeBaseName(nTimeBase);
        std::string strJoin = " ";
        // The blank is part of the test, so a name beginning with "10 " keeps its number and gets
        // the multiplication sign, 0xD7 in Windows-1252.
        if (strName.rfind("1 ", 0) == 0)
            strName.erase(0, 2);
        else if (!strName.empty() && strName[0] >= '0' && strName[0] <= '9')
            strJoin = " \xD7 ";
        span.strTime = FormatTimeStamp(llTicks, nTimeBase) + strJoin + strName;
    } else {
        // A clock reading of the magnitude, without its leading blanks.
        std::string strClock = FormatAbsoluteTime(llTicks < 0 ? -llTicks : llTicks);
        strClock.erase(0, strClock.find_first_not_of(' '));
        // The sign goes on after the blanks are stripped, so it sits directly before the reading.
        span.strTime = (llTicks < 0 ? "-" : "") + strClock;
    }
    span.nFirstPort = first.port;
    span.nLastPort = last.port;
    return true;
}
