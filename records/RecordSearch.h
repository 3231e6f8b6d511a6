#pragma once
#include "records/ComRecord.h"

#include <cstdint>
#include <span>
#include <vector>

// Searches over a run of capture records as a view holds them (rows of the
// table, or the renderings of the text), by position in that run.

// A byte sequence sent by one port: the positions of its records, in order.
// Records of other ports may lie between them; a line event of the same
// port breaks the sequence, and bytes of two ports never make one match.
//
// nPort 0 takes a match on any port, otherwise only on that port. Forwards
// the match whose first record is the first at or after nFrom; backwards
// the one whose first record is the last at or before nFrom. No wrapping:
// an empty result means there is none in that direction.
std::vector<int> FindSequence(std::span<const ComRecord> records, std::span<const uint8_t> sequence,
                              int nPort, int nFrom, bool bForward);

// The position of the first line-event record at or after nFrom (forwards)
// or at or before nFrom (backwards), or -1.
int FindLineEvent(std::span<const ComRecord> records, int nFrom, bool bForward);
