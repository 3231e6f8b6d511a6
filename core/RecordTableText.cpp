/*
 * Renders a record as table text, cell by cell or as a whole line. The line is put together from
 * the same cells, so both show a value alike; only the position differs, as the line takes it from
 * the caller and not from the record's index.
 */
#include "core/RecordTableText.h"

#include "render/TimeFormat.h"
#include "render/ValueFormat.h"

#include <cstdio>

namespace {

// Renderings stand in columns six characters wide; a longer one is kept whole.
void AppendColumn(std::string& strLine, const std::string& strText) {
    // Four characters get two blanks; six or more get none, so the next text follows directly.
    strLine += strText;
    if (strText.size() < 6)
        strLine.append(6 - strText.size(), ' ');
}

} // namespace

std::string FormatTableCell(const ComRecord& record, int nColumn) {
    char szText[32];
    switch (nColumn) {
    case 0:
        // Five digits are a minimum: 42 gives 00042, while 1234567 is kept whole.
        std::snprintf(szText, sizeof szText, "%05ld", static_cast<long>(record.index));
        return szText;
    case 1:
        return FormatAbsoluteTime(record.sinceStart);
    case 2:
        // The time base byte is read with its sign, so 0x80..0xFF is no unit.
        return FormatTimeStamp(record.delta, static_cast<int8_t>(record.timeBase));
    case 3:
        std::snprintf(szText, sizeof szText, "%1d", static_cast<int>(record.port));
        return szText;
    case 4:
        // The empty cell keeps an ASCII record from showing the same rendering in two columns.
        return record.displayMode == DISPLAY_ASCII ? std::string()
                                                   : FormatValue(record.displayMode, record.value);
    case 5:
        return FormatValue(DISPLAY_ASCII, record.value);
    case 6:
        return GetTimeBaseName(static_cast<int8_t>(record.timeBase));
    default:
        return {};
    }
}

std::string BuildTableLine(const ComRecord& record, int nPosition) {
    char szPosition[32];
    std::snprintf(szPosition, sizeof szPosition, "%05ld ", static_cast<long>(nPosition));
    std::string strLine = szPosition;
    strLine.reserve(64);
    strLine += FormatTableCell(record, 1);
    strLine += ' ';
    strLine += FormatTableCell(record, 2);
    strLine += ' ';
    strLine += FormatTableCell(record, 3);
    strLine += ' ';
    AppendColumn(strLine, FormatTableCell(record, 5));
    // An ASCII record gets no blank column here, so its time base name stands at least six
    // characters further left than in other records.
    if (record.displayMode != DISPLAY_ASCII)
        AppendColumn(strLine, FormatTableCell(record, 4));
    strLine += FormatTableCell(record, 6);
    return strLine;
}
