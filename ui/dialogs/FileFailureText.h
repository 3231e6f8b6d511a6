#pragma once
#include <string>

class CResourceModule;
struct CCaptureFileError;

// The one way a file failure is told (Windows-1252, for a message box): the
// module's prompt, a blank line, and the system's reason, with the file
// named in one of them.

// A file that could not be opened: IDS_FILE_OPEN_ERROR with the file error
// cause of nError.
std::string FileOpenFailureText(const CResourceModule& module, const std::string& strPath,
                                int nError);

// A file from outside that is a pipe, a device or a socket, never read:
// IDS_NOT_REGULAR_FILE.
std::string NotRegularFileText(const CResourceModule& module, const std::string& strPath);

// A capture file that failed to open, or to read or write part-way (the
// module's standard prompts IDS_FILE_READ_ERROR, IDS_FILE_WRITE_ERROR, and
// IDS_FILE_DISK_FULL for a full disk).
std::string CaptureFileFailureText(const CResourceModule& module, const CCaptureFileError& error);
