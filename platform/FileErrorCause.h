#pragma once

// The cause numbers of the old framework's file exception, which
// IDS_FILE_OPEN_ERROR shows: capture files written elsewhere and the people
// who read those messages know them by these numbers.
enum EFileErrorCause {
    FileCauseNone = 0,
    FileCauseGeneric = 1,
    FileCauseFileNotFound = 2,
    FileCauseBadPath = 3,
    FileCauseTooManyOpenFiles = 4,
    FileCauseAccessDenied = 5,
    FileCauseInvalidFile = 6,
    FileCauseRemoveCurrentDir = 7,
    FileCauseDirectoryFull = 8,
    FileCauseBadSeek = 9,
    FileCauseHardIo = 10,
    FileCauseSharingViolation = 11,
    FileCauseLockViolation = 12,
    FileCauseDiskFull = 13,
    FileCauseEndOfFile = 14,
};

// The cause of an errno; 0 gives FileCauseNone, an errno without a closer
// match FileCauseGeneric. Nothing maps to FileCauseRemoveCurrentDir or
// FileCauseEndOfFile: Linux removes a working directory, and a short read
// is no error here.
int FileErrorCause(int nError);
