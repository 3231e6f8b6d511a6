#pragma once
#include "records/ComRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// A capture buffer taken from the system as zeroed pages that are not
// touched until a record is stored: a buffer of ten million records costs
// only what the capture fills.
struct CRecordBufferRelease {
    size_t nBytes = 0;
    void operator()(ComRecord* pRecords) const;
};
using CRecordBuffer = std::unique_ptr<ComRecord[], CRecordBufferRelease>;

// nRecords zeroed records, or an empty pointer when the system refuses
// (errno kept).
CRecordBuffer AllocateRecordBuffer(size_t nRecords);

// The largest size of each of the two capture buffers this machine can
// hold: both together take at most half of its physical memory.
int64_t MaxRecordBufferSize();
