/*
 * Sorts errno values into coarser cause numbers with a single switch, so several errors share one
 * cause and the errno cannot be recovered from the result.
 */
#include "platform/FileErrorCause.h"

#include <cerrno>

int FileErrorCause(int nError) {
    switch (nError) {
    case 0:
        return FileCauseNone;
    case ENOENT:
        return FileCauseFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FileCauseBadPath;
    case EMFILE:
    case ENFILE:
        return FileCauseTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return FileCauseAccessDenied;
    case EBADF:
        return FileCauseInvalidFile;
    case EMLINK:
        return FileCauseDirectoryFull;
    case ESPIPE:
    case EOVERFLOW:
        return FileCauseBadSeek;
    case EIO:
        return FileCauseHardIo;
    case EBUSY:
    case ETXTBSY:
    // EWOULDBLOCK has the same value on Linux, so a non-blocking flock refused by another holder
    // lands here, not under FileCauseLockViolation.
    case EAGAIN:
        return FileCauseSharingViolation;
    case ENOLCK:
    case EDEADLK:
        return FileCauseLockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileCauseDiskFull;
    default:
        return FileCauseGeneric;
    }
}
