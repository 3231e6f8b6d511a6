#pragma once
#include "records/ComRecord.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// The log file: one text line per record, seven fields separated by ';',
// CR LF at the end, Windows-1252 bytes (the time base names carry µ).

// Appends the log line of one record to strBlock. llFrequency is the
// counter frequency the record's times were taken with.
void AppendLogLine(std::string& strBlock, const ComRecord& record, int64_t llFrequency);

// Gathers the lines of nRecords records and hands them to write after the
// first record and then in blocks of 500, the rest at the end. A set bStop
// ends the run before the next record; the lines gathered so far are still
// handed over. A failing write ends the run. Returns the number of records
// whose lines were written.
int WriteLogBlocks(const ComRecord* pRecords, int nRecords, int64_t llFrequency,
                   const std::atomic<bool>& bStop,
                   const std::function<bool(const std::string&)>& write);

// Appends nRecords records to the end of the file, creating it when missing
// and never truncating what it held, in the blocks of WriteLogBlocks.
// Returns the number of records whose lines reached the file. nError is 0
// when the run ended as asked, else the errno of the open or write that
// failed and ended it. A log always ends with a whole line: a block that
// could not be written completely is cut off again, and a file found ending
// mid-line is cut back to its last whole line before anything is appended.
int AppendLogRecords(const std::string& strFileName, const ComRecord* pRecords, int nRecords,
                     int64_t llFrequency, const std::atomic<bool>& bStop, int& nError);
