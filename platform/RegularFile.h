#pragma once
#include "platform/UniqueFd.h"

#include <cstdint>
#include <string>

// Opens a file named from outside the program (a capture file chosen, a
// help file or picture beside it) for reading. Nothing but a regular file
// is opened: a FIFO without a writer would hold the open for ever, a device
// such as /dev/zero never ends, and opening a serial device would drive its
// lines. The open never waits, and the descriptor it gives blocks again for
// the reads.
struct CRegularFile {
    UniqueFd fd;              // valid when opened
    uint64_t nSize = 0;       // its size when opened
    int nError = 0;           // errno of a failure (EISDIR for a directory)
    bool bNotRegular = false; // refused: a FIFO, a device or a socket
};
CRegularFile OpenRegularFile(const std::string& strPath);
