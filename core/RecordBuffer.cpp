/*
 * Maps zeroed memory for records and ties its release to the owning pointer, whose deleter carries
 * the byte count that munmap needs.
 */
#include "core/RecordBuffer.h"

#include <cerrno>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

void CRecordBufferRelease::operator()(ComRecord* pRecords) const {
    if (pRecords != nullptr)
        ::munmap(pRecords, nBytes);
}

CRecordBuffer AllocateRecordBuffer(size_t nRecords) {
    // The division keeps the multiplication below from wrapping to a mapping that is too short;
    // errno is set here because no system call has done so.
    if (nRecords == 0 || nRecords > std::numeric_limits<size_t>::max() / sizeof(ComRecord)) {
        errno = EINVAL;
        return {};
    }
    const size_t nBytes = nRecords * sizeof(ComRecord);
    // An anonymous mapping reads as zeros, and a zero-filled ComRecord is
    // exactly its default; the pages cost memory only once written.
    void* p = ::mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return {};
    return CRecordBuffer(static_cast<ComRecord*>(p), CRecordBufferRelease{nBytes});
}

int64_t MaxRecordBufferSize() {
    const long nPages = ::sysconf(_SC_PHYS_PAGES);
    const long nPageSize = ::sysconf(_SC_PAGESIZE);
    if (nPages <= 0 || nPageSize <= 0)
        return std::numeric_limits<int>::max();
    const int64_t llHalf = static_cast<int64_t>(nPages) * nPageSize / 2;
    // With 16 GiB of memory, half is 8 GiB and each buffer gets at most 4 GiB.
    return llHalf / (2 * static_cast<int64_t>(sizeof(ComRecord)));
}
