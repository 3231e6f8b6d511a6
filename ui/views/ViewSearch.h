#pragma once
#include "records/ComRecord.h"

#include <cstdint>
#include <span>
#include <string>

class CCaptureView;

// Moving the selection of a capture view to what the user looks for. Both
// start beside the current selection (at the start of the view without
// one) and go round to the other end when nothing lies further on.
enum class CSearchResult { Found, Wrapped, NotFound };

// The next or previous line-event record.
CSearchResult JumpToLineEvent(CCaptureView& view, bool bForward);

// The next or previous run of nPort's records (0: any port) that sent the
// bytes of sequence; selects the records of the run.
CSearchResult FindInView(CCaptureView& view, std::span<const uint8_t> sequence, int nPort,
                         bool bForward);

// The time from the first to the last of two or more selected records in
// time base nTimeBase, and the ports of both ends; false with fewer than two.
struct CSelectionSpan {
    std::string strTime; // Windows-1252: the number and the base's name, or a clock reading
    int nFirstPort = 0;
    int nLastPort = 0;
};
bool GetSelectionSpan(const CCaptureView& view, int nTimeBase, CSelectionSpan& span);
