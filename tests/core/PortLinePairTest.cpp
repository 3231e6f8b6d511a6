/*
 * Checks how records from one index on are laid out as two equally advancing lines, one per port.
 * Each record fills its own port's line and blanks the other, and nNext tells where the following
 * pair starts.
 */
#include "core/PortLinePair.h"
#include "render/ValueFormat.h"
#include "tests/core/PortRecord.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PortLinePairTest, InterleavedPortsStayAlignedColumnByColumn) {
    const std::vector<ComRecord> records = {PortRecord(65, 1), PortRecord(66, 2), PortRecord(13, 1),
                                            PortRecord('x', 2, DISPLAY_ASCII)};
    const CPortLinePair pair = BuildPortLinePair(records, 0, 70);
    // The closing blank is the column of the x, which stands in the other line.
    EXPECT_EQ(pair.strFirst, "Com1: 41    <CR > ");
    EXPECT_EQ(pair.strSecond, "Com2:    42      x");
    EXPECT_EQ(pair.nNext, 4u);
}

TEST(PortLinePairTest, ARecordThatWouldReachTheLimitOpensTheNextPair) {
    std::vector<ComRecord> records(22, PortRecord(0x41, 1));
    records[21].port = records[21].firstPort =
        3; // the next pair's labels come from its own first record
    const CPortLinePair first = BuildPortLinePair(records, 0, 70);
    EXPECT_EQ(first.nNext, 21u);
    // The label takes 6 characters and 21 records take 3 each, giving 69; one more would make 72.
    EXPECT_EQ(first.strFirst.size(), 69u);
    EXPECT_EQ(first.strSecond, "Com2: " + std::string(63, ' '));
    const CPortLinePair second = BuildPortLinePair(records, 21, 70);
    EXPECT_EQ(second.strFirst, "Com3: 41 ");
    EXPECT_EQ(second.strSecond, "Com2:    ");
    EXPECT_EQ(second.nNext, 22u);
}

TEST(PortLinePairTest, LoadedPortBytesAndALimitTooSmallForAnyRecord) {
    ComRecord r = PortRecord(0x41, 200);
    r.firstPort = 200;
    r.secondPort = 0x80;
    const std::vector<ComRecord> records = {r};
    const CPortLinePair pair = BuildPortLinePair(records, 0, 9);
    // Port bytes are read with their sign: 200 - 256 = -56.
    EXPECT_EQ(pair.strFirst, "Com-56: ");
    EXPECT_EQ(pair.strSecond, "Com-128: ");
    // Nothing fitted, so nNext stays at the start index and a loop over it would not advance.
    EXPECT_EQ(pair.nNext, 0u);
}
