#pragma once
#include "records/ComRecord.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// The log file: one text line per record, seven fields separated by ';',
// CR LF at the end, Windows-1252 bytes (the time base names carry µ).

// The longest log line: a value name, an index of ten digits and its sign,
// a port, the longest mode word and time base name, an interval of 39
// digits and its sign, a clock reading, the separators and the line end.
constexpr size_t kMaxLogLine = 128;

// Writes the log line of one record at pLine, which holds kMaxLogLine
// characters, and returns its length; nothing is allocated. llFrequency is
// the counter frequency the record's times were taken with.
size_t PutLogLine(char* pLine, const ComRecord& record, int64_t llFrequency);
// The same line appended to strBlock.
void AppendLogLine(std::string& strBlock, const ComRecord& record, int64_t llFrequency);
// The lines of nRecords records appended to strBlock, written in place.
void AppendLogLines(std::string& strBlock, const ComRecord* pRecords, int nRecords,
                    int64_t llFrequency);

// The line that stands in the log where llMissing records are not: they
// were turned away because the writer could not keep up. It holds no ';',
// so no reader takes it for a record's line (every one has six).
std::string LogGapLine(int64_t llMissing);

// Gathers the lines of nRecords records and hands them to write after the
// first record and then in blocks of 500, the rest at the end. A set bStop
// ends the run before the next record; the lines gathered so far are still
// handed over. A failing write ends the run. Returns the number of records
// whose lines were written. The blocks are gathered in *pBlock where given,
// so a writer that runs again and again reuses one buffer.
int WriteLogBlocks(const ComRecord* pRecords, int nRecords, int64_t llFrequency,
                   const std::atomic<bool>& bStop,
                   const std::function<bool(const std::string&)>& write,
                   std::string* pBlock = nullptr);

// Appends nRecords records to the end of the file, creating it when missing
// and never truncating what it held, in the blocks of WriteLogBlocks; a
// positive llMissingBefore puts the gap line of that many records before
// them. Returns the number of records whose lines reached the file. nError
// is 0 when the run ended as asked, else the errno of the open or write that
// failed and ended it. A log always ends with a whole line: a block that
// could not be written completely is cut off again, and a file found ending
// mid-line is cut back to its last whole line before anything is appended.
int AppendLogRecords(const std::string& strFileName, const ComRecord* pRecords, int nRecords,
                     int64_t llFrequency, const std::atomic<bool>& bStop, int& nError,
                     int64_t llMissingBefore = 0, std::string* pBlock = nullptr);
