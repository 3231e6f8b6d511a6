/*
 * Scans the records of the ended capture for loss marks and puts what it finds into a single
 * message for the host.
 */
#include "capture/DataLossReport.h"

#include "core/CCaptureControl.h"
#include "core/MessageText.h"
#include "records/ValueCodes.h"
#include "res/ResourceIds.h"

#include <algorithm>
#include <span>
#include <string>

bool ReportDataLoss(const CCaptureControl& capture, CCaptureHost& host) {
    const std::span<const ComRecord> records(capture.GetCurrentBuffer(),
                                             static_cast<size_t>(capture.GetCount()));
    const auto nMarks = std::count_if(records.begin(), records.end(),
                                      [](const ComRecord& r) { return IsDataLoss(r.value); });
    // The marks alone decide the result; the ports' lost counts below only add a sentence to the
    // message.
    if (nMarks == 0)
        return false;
    std::string strText =
        FillArguments(host.LoadString(IDS_CAPTURE_DATA_LOST), {std::to_string(nMarks)});
    // Summed over both ports, and mentioned only when above zero.
    const int64_t llTooFast = capture.GetRecordsLost(1) + capture.GetRecordsLost(2);
    if (llTooFast > 0)
        strText +=
            " " + FillArguments(host.LoadString(IDS_CAPTURE_TOO_FAST), {std::to_string(llTooFast)});
    host.ShowMessageText(strText);
    return true;
}
