#include "core/PortLinePair.h"
#include "render/ValueFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ComRecord Rec(int value, uint8_t port, uint8_t mode = DISPLAY_HEX) {
    ComRecord r;
    r.value = static_cast<int16_t>(value);
    r.port = port;
    r.firstPort = 1;
    r.secondPort = 2;
    r.displayMode = mode;
    return r;
}

} // namespace

TEST(PortLinePairTest, InterleavedPortsStayAlignedColumnByColumn) {
    const std::vector<ComRecord> records = {Rec(65, 1), Rec(66, 2), Rec(13, 1),
                                            Rec('x', 2, DISPLAY_ASCII)};
    const CPortLinePair pair = BuildPortLinePair(records, 0, 70);
    EXPECT_EQ(pair.strFirst, "Com1: 41    <CR > ");
    EXPECT_EQ(pair.strSecond, "Com2:    42      x");
    EXPECT_EQ(pair.nNext, 4u);
}

TEST(PortLinePairTest, ARecordThatWouldReachTheLimitOpensTheNextPair) {
    std::vector<ComRecord> records(22, Rec(0x41, 1));
    records[21].port = records[21].firstPort =
        3; // the next pair's labels come from its own first record
    const CPortLinePair first = BuildPortLinePair(records, 0, 70);
    EXPECT_EQ(first.nNext, 21u);
    EXPECT_EQ(first.strFirst.size(), 69u);
    EXPECT_EQ(first.strSecond, "Com2: " + std::string(63, ' '));
    const CPortLinePair second = BuildPortLinePair(records, 21, 70);
    EXPECT_EQ(second.strFirst, "Com3: 41 ");
    EXPECT_EQ(second.strSecond, "Com2:    ");
    EXPECT_EQ(second.nNext, 22u);
}

TEST(PortLinePairTest, LoadedPortBytesAndALimitTooSmallForAnyRecord) {
    ComRecord r = Rec(0x41, 200);
    r.firstPort = 200;
    r.secondPort = 0x80;
    const std::vector<ComRecord> records = {r};
    const CPortLinePair pair = BuildPortLinePair(records, 0, 9);
    EXPECT_EQ(pair.strFirst, "Com-56: ");
    EXPECT_EQ(pair.strSecond, "Com-128: ");
    EXPECT_EQ(pair.nNext, 0u);
}
