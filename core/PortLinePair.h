#pragma once
#include "records/ComRecord.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// Two aligned text lines of consecutive records: the first interface's
// renderings on the first line, the second interface's on the second, each
// record's column blank on the other line. The text capture file and the
// printed block layout both lay records out this way.
struct CPortLinePair {
    std::string strFirst;  // "Com%d: " of the first record's firstPort, then renderings
    std::string strSecond; // "Com%d: " of its secondPort, then renderings
    size_t nNext = 0;      // index of the first record not taken
    // Where the line events' renderings stand, so a printout can set them
    // apart: in the first or the second line, from nColumn, nLength chars.
    struct CMark {
        bool bFirst = true;
        size_t nColumn = 0;
        size_t nLength = 0;
    };
    std::vector<CMark> lineEvents;
};

// Takes records from nStart on while neither line would reach nLimit
// characters. nNext == nStart when the first record does not fit beside
// the labels (a limit too small for any record); nStart must be below
// records.size().
CPortLinePair BuildPortLinePair(std::span<const ComRecord> records, size_t nStart, size_t nLimit);
