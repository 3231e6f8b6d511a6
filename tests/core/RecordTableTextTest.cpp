#include "core/RecordTableText.h"
#include "render/TimeFormat.h"
#include "render/ValueFormat.h"

#include <gtest/gtest.h>

namespace {

ComRecord Rec(int value, uint8_t mode, uint8_t timeBase, uint8_t port) {
    ComRecord r;
    r.value = static_cast<int16_t>(value);
    r.displayMode = mode;
    r.timeBase = timeBase;
    r.port = port;
    return r;
}

} // namespace

TEST(RecordTableTextTest, PrintedLineJoinsTheCellsInFixedColumns) {
    SetCounterFrequency(1000000000);
    struct Case {
        ComRecord record;
        int nPosition;
        const char* pszLine;
    };
    const Case cases[] = {
        // An ASCII record: its rendering filled to six, then the time base.
        {Rec(65, DISPLAY_ASCII, TIME_BASE_ABSOLUTE, 1), 0,
         "00000    0:00:00.000    0:00:00.000 1 A     Absolut"},
        // A hex record: the ASCII column and its own, both "<CR > ".
        {Rec(13, DISPLAY_HEX, TIME_BASE_1MS, 2), 1, "00001    0:00:00.000 0 2 <CR > <CR > 1 ms"},
        {Rec(0x41, DISPLAY_PURE_HEX, TIME_BASE_US, 1), 2,
         "00002    0:00:00.000 0 1 A     41    \xB5s"},
        // Loaded bytes of no meaning: an unknown value, a mode that renders
        // nothing, a time base read with its sign (no name, a clock reading),
        // the widest port.
        {Rec(-1, 7, 200, 255), 65534, "65534    0:00:00.000    0:00:00.000 255 !?|         "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildTableLine(c.record, c.nPosition), c.pszLine) << c.nPosition;
}

TEST(RecordTableTextTest, PrintedPositionIsThePlaceInTheBufferNotTheStoredIndex) {
    ComRecord record = Rec(65, DISPLAY_ASCII, TIME_BASE_ABSOLUTE, 1);
    record.index = 4711;
    EXPECT_EQ(BuildTableLine(record, 3).substr(0, 6), "00003 ");
    EXPECT_EQ(FormatTableCell(record, 0), "04711");
}
