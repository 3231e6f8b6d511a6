#pragma once
// Checks a capture of the line simulator's bulk traffic in which some bursts
// were lost: each gap in a port's stream must lie behind an overflow record.
#include "records/ComRecord.h"
#include "records/ValueCodes.h"
#include "tools/linesim/LinePattern.h"

#include <cstdint>
#include <string>
#include <vector>

struct SBulkGaps {
    int64_t llStored = 0; // bytes of the port in the capture
    int nMarks = 0;       // its overflow records
    std::string strError; // empty when the stream is as expected
};

// Walks port nPort's records in order. Behind its k-th overflow record
// exactly gaps[k] bytes are missing, and nowhere else; the bytes stored and
// the gaps make up the nSent bytes sent, so a mark after the port's last
// byte stands for the lost end. Times never go back within a port, marks
// included. Other line events (a line hung up at the end) are passed over.
inline SBulkGaps CheckBulkGaps(const std::vector<ComRecord>& records, int nPort, uint64_t nSent,
                               const std::vector<int64_t>& gaps) {
    SBulkGaps result;
    uint64_t nNext = 0;
    int64_t llLastTime = INT64_MIN;
    for (size_t k = 0; k < records.size() && result.strError.empty(); ++k) {
        const ComRecord& record = records[k];
        if (record.port != nPort)
            continue;
        const std::string strAt = " at record " + std::to_string(k);
        if (record.sinceStart < llLastTime)
            result.strError = "time goes back" + strAt;
        llLastTime = record.sinceStart;
        if (record.value == VALUE_RX_OVERFLOW) {
            if (static_cast<size_t>(result.nMarks) >= gaps.size()) {
                result.strError = "overflow record beyond the gaps expected" + strAt;
                break;
            }
            nNext += static_cast<uint64_t>(gaps[static_cast<size_t>(result.nMarks++)]);
            continue;
        }
        if (record.value > 255)
            continue;
        if (record.value != LinePatternByte(nPort, nNext))
            result.strError = "byte " + std::to_string(nNext) + " is not where expected" + strAt;
        ++nNext;
        ++result.llStored;
    }
    if (result.strError.empty() && static_cast<size_t>(result.nMarks) != gaps.size())
        result.strError =
            std::to_string(result.nMarks) + " overflow records, not " + std::to_string(gaps.size());
    if (result.strError.empty() && nNext != nSent)
        result.strError =
            "bytes and gaps make " + std::to_string(nNext) + ", not " + std::to_string(nSent);
    return result;
}
