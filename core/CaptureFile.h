#pragma once
#include "records/ComRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// The two capture files: a headerless array of 32-byte records ("NAME.BIN")
// and the records rendered as aligned port line pairs ("NAME.TXT", CR LF
// line ends). Written and read here without any window, so a program
// without one handles the same files.

// Lines of the text file stay below this many characters.
constexpr size_t kCaptureTextLimit = 70;

// Where and how a capture file operation failed.
struct CCaptureFileError {
    enum EStage {
        None,
        Open,       // the file could not be opened (a directory: EISDIR)
        NotRegular, // a FIFO, a device or a socket: read from none
        Read,       // a read failed part-way
        Write,      // a write or the close failed part-way
    };
    EStage m_eStage = None;
    int m_nError = 0;      // errno of the failing call
    std::string m_strPath; // the file
};

// The base name of both files: the chosen path up to the last dot of its
// file name ("/data/Messung.txt" gives "/data/Messung"; a name without a dot
// is kept whole). Append ".BIN" or ".TXT".
std::string CaptureBaseName(const std::string& strChosen);

// Hands the bytes of each file to sink in large blocks (a failing sink ends
// the run with false). The binary file holds every record in order; the text
// file the line pairs of BuildPortLinePair, each line ended by CR LF. No
// records give no bytes.
using CCaptureSink = std::function<bool(std::string_view)>;
bool ProduceCaptureBinary(std::span<const ComRecord> records, const CCaptureSink& sink);
bool ProduceCaptureText(std::span<const ComRecord> records, const CCaptureSink& sink);

// Creates (or truncates) the file and writes it. On failure error names the
// file, the stage and errno; what was written stays in the file.
bool WriteCaptureBinary(const std::string& strPath, std::span<const ComRecord> records,
                        CCaptureFileError& error);
bool WriteCaptureText(const std::string& strPath, std::span<const ComRecord> records,
                      CCaptureFileError& error);

// Records of capture bytes: every started 32 bytes are one record, a partial
// last one taken with its missing bytes as zero. Decodes into out as many as
// fit and returns how many it stored.
size_t CaptureRecordCount(uint64_t nBytes);
size_t DecodeCaptureBytes(std::span<const uint8_t> bytes, std::span<ComRecord> out);

struct CCaptureReadResult {
    size_t nRecords = 0;   // records stored in the buffer
    uint64_t nLeftOut = 0; // records of the file beyond the buffer's end
};

// Reads a binary capture file into out, never beyond its end, and counts the
// records that did not fit. Only a regular file is read (OpenRegularFile).
// On a read error part-way the records read so far stay in out and in
// result.
bool ReadCaptureBinary(const std::string& strPath, std::span<ComRecord> out,
                       CCaptureReadResult& result, CCaptureFileError& error);
