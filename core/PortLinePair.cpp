/*
 * Lays consecutive records out as two lines: each rendering goes to one line and as many blanks to
 * the other, which keeps later columns aligned when both labels are equally long.
 */
#include "core/PortLinePair.h"

#include "records/ValueCodes.h"
#include "render/ValueFormat.h"

namespace {

// Port bytes are read as signed 8-bit values, as capture files of this
// format have always labelled them.
std::string PortLabel(uint8_t nPort) {
    // A port byte of 200 gives Com-56.
    return "Com" + std::to_string(static_cast<int8_t>(nPort)) + ": ";
}

} // namespace

CPortLinePair BuildPortLinePair(std::span<const ComRecord> records, size_t nStart, size_t nLimit) {
    CPortLinePair pair;
    pair.strFirst = PortLabel(records[nStart].firstPort);
    pair.strSecond = PortLabel(records[nStart].secondPort);
    size_t i = nStart;
    for (; i < records.size(); ++i) {
        const ComRecord& record = records[i];
        const std::string strText = FormatValue(record.displayMode, record.value);
        // With nLimit 10 and six-character labels, a three-character rendering fits (9) and a
        // four-character one ends the pair.
        if (pair.strFirst.size() + strText.size() >= nLimit ||
            pair.strSecond.size() + strText.size() >= nLimit)
            break;
        const bool bFirst = record.port == record.firstPort;
        // The mark is taken before the text is appended, while the line's size is still the
        // rendering's column.
        if (IsLineEvent(record.value))
            pair.lineEvents.push_back(
                {bFirst, (bFirst ? pair.strFirst : pair.strSecond).size(), strText.size()});
        (bFirst ? pair.strFirst : pair.strSecond) += strText;
        (bFirst ? pair.strSecond : pair.strFirst).append(strText.size(), ' ');
    }
    pair.nNext = i;
    return pair;
}
