#pragma once
#include "records/ComRecord.h"

#include <string>

// The capture as a table, one line per record: the cells the list view
// shows and the line the table printout carries. Windows-1252, no Qt, so a
// program without a window renders records the same way.

constexpr int kTableColumns = 7;

// The text of one cell: 0 the buffer position "%05ld" of the record's index,
// 1 the time since start, 2 the interval in the record's time base, 3 the
// port, 4 the value in the record's display mode (empty for ASCII records,
// which column 5 shows anyway), 5 the value as ASCII, 6 the name of the
// time base. Empty for any other column.
std::string FormatTableCell(const ComRecord& record, int nColumn);

// One printed table line: "%05ld " of nPosition (the record's place in the
// printed buffer), the time since start and the interval each followed by
// a blank, "%1d " of the port, the ASCII rendering and, unless the record
// is an ASCII one, its own rendering, each filled with blanks to six
// characters, then the time base's name.
std::string BuildTableLine(const ComRecord& record, int nPosition);
