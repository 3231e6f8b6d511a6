/*
 * Checks how CFrameBuilder groups records into frames. A port's bytes join one frame until the
 * port has idled for the gap, a line event comes, the frame holds 4096 bytes or Flush is called.
 * Records go in through Add, finished frames are appended to the caller's vector, and CloseIdle
 * lets time pass without a record. Most results are compared as the text from Describe, which
 * parts frames with slashes, and single fields are checked beside it.
 */
#include "frames/CFrameBuilder.h"
#include "records/ValueCodes.h"
#include "tests/frames/FrameTestRecords.h"
#include "tests/support/ModbusDemoRecords.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr int64_t kNs = 1'000'000'000;
// 1.75 ms, the fixed gap of Modbus RTU above 19200 baud. With kNs ticks per second it is the same
// number in ticks.
constexpr int64_t kGapNs = 1'750'000;

std::vector<ComFrame> Build(const std::vector<TestRecord>& records, int64_t llGapNs = kGapNs,
                            int64_t llFrequency = kNs) {
    CFrameBuilder builder(llGapNs, llFrequency);
    std::vector<ComFrame> frames;
    for (const TestRecord& r : records)
        builder.Add(MakeRecord(r), frames);
    // Without this the last frame of a port would be missing, as no later record shows that the
    // port went idle.
    builder.Flush(frames);
    return frames;
}

} // namespace

TEST(FrameBuilder, IdleTimeOfExactlyTheGapSplitsAndOneTickLessDoesNot) {
    // In the rows with a gap of an hour, the gap in nanoseconds times the frequency is 3.6e21, far
    // above the int64_t limit of about 9.2e18, so a plain 64-bit product would overflow there.
    struct SCase {
        int64_t llFrequency;
        int64_t llGapNs;
        int64_t llIdleTicks;
        bool bSplit;
    } const cases[] = {
        {kNs, kGapNs, kGapNs - 1, false},
        {kNs, kGapNs, kGapNs, true},
        {kNs, kGapNs, kGapNs + 1, true},
        // A millisecond counter: 1.75 ms is reached only after 2 ticks.
        {1000, kGapNs, 1, false},
        {1000, kGapNs, 2, true},
        // 3.5 characters at 9600 8N1, 3645833.3 ns, rounded up to 3645834.
        {kNs, 3'645'834, 3'645'833, false},
        {kNs, 3'645'834, 3'645'834, true},
        // A gap of an hour.
        {kNs, 3600 * kNs, 3600 * kNs - 1, false},
        {kNs, 3600 * kNs, 3600 * kNs, true},
    };
    for (const SCase& c : cases) {
        const std::vector<ComFrame> frames =
            Build({{1, 0x11, 100}, {1, 0x22, 100 + c.llIdleTicks}}, c.llGapNs, c.llFrequency);
        EXPECT_EQ(Describe(frames), c.bSplit ? "1:11 / 1:22" : "1:11 22")
            << c.llFrequency << " Hz, gap " << c.llGapNs << " ns, idle " << c.llIdleTicks;
        // If the bytes stay together, nothing but the final Flush closes their frame, so the end
        // reason tells the two outcomes apart as well.
        EXPECT_EQ(frames.front().eEnd, c.bSplit ? EFrameEnd::Gap : EFrameEnd::Flush);
    }
}

TEST(FrameBuilder, LineEventEndsTheFrameAndIsAnEntryOfItsOwn) {
    const std::vector<ComFrame> frames = Build({{1, 0x41, 0},
                                                {1, 0x42, 1000},
                                                {1, VALUE_FRAMING, 2000},
                                                {1, 0x43, 3000},
                                                {1, VALUE_BREAK, 4000},
                                                {1, VALUE_PARITY, 5000}});
    ASSERT_EQ(Describe(frames), "1:41 42 / 1:E9010 / 1:43 / 1:E1001 / 1:E9014");
    EXPECT_EQ(frames[0].eEnd, EFrameEnd::LineEvent);
    EXPECT_EQ(frames[0].llFirstTicks, 0);
    // The frame ends at its last byte, not at the event at 2000 that closed it.
    EXPECT_EQ(frames[0].llLastTicks, 1000);
    EXPECT_TRUE(frames[1].bytes.empty());
    EXPECT_EQ(frames[1].llFirstTicks, 2000);
    // Records are counted from 0 in the order they were added, events included: 0x41 and 0x42 are
    // 0 and 1, the framing error is 2 and 0x43 is 3.
    EXPECT_EQ(frames[1].nFirstRecord, 2u);
    EXPECT_EQ(frames[2].nFirstRecord, 3u);
    EXPECT_EQ(frames[2].eEnd, EFrameEnd::LineEvent);
}

TEST(FrameBuilder, FrameIsCutAt4096Bytes) {
    std::vector<TestRecord> records;
    // The 4101 bytes are 10 ticks apart, far less than the gap, so the length limit alone can
    // split them.
    for (int i = 0; i < 4096 + 5; ++i)
        records.push_back({2, i & 0xFF, i * 10});
    const std::vector<ComFrame> frames = Build(records);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes.size(), 4096u);
    EXPECT_EQ(frames[0].eEnd, EFrameEnd::Length);
    EXPECT_EQ(frames[0].llLastTicks, 4095 * 10);
    EXPECT_EQ(frames[1].bytes.size(), 5u);
    // Byte 4096 has the value 0 and opens the second frame, so the cut neither loses nor repeats a
    // byte.
    EXPECT_EQ(frames[1].bytes[0], 4096 & 0xFF);
    EXPECT_EQ(frames[1].nFirstRecord, 4096u);
}

TEST(FrameBuilder, InterleavedPortsKeepTheirOwnFramesInOrderOfFirstRecords) {
    // Port 1 sends one long frame; port 2 sends two short ones meanwhile and
    // a line event. Port 2's frames close first but come out after port 1's,
    // which started earlier; another port's record shows that a port idled.
    const int64_t g = kGapNs;
    // Port 2's 0x22 comes exactly g after 0x21 and so starts a new frame, and port 1's 0x12 comes
    // g + 1000 after 0x11. The overrun at 2100 + g has to wait for the frame 12 13, which began at
    // 2000 + g and is still open.
    const std::vector<ComFrame> frames = Build({{1, 0x10, 0},
                                                {2, 0x20, 100},
                                                {1, 0x11, 1000},
                                                {2, 0x21, 1100},
                                                {2, 0x22, 1100 + g},
                                                {1, 0x12, 2000 + g},
                                                {2, VALUE_OVERRUN, 2100 + g},
                                                {1, 0x13, 2500 + g},
                                                {2, 0x23, 3000 + 3 * g}, // port 1 idle since 2500+g
                                                {1, 0x14, 3100 + 3 * g}});
    EXPECT_EQ(Describe(frames), "1:10 11 / 2:20 21 / 2:22 / 1:12 13 / 2:E9012 / 2:23 / 1:14");
    EXPECT_EQ(frames[1].eEnd, EFrameEnd::Gap);
    EXPECT_EQ(frames[2].eEnd, EFrameEnd::LineEvent);
    EXPECT_EQ(frames[3].eEnd, EFrameEnd::Gap);
}

TEST(FrameBuilder, LiveClosingOfIdleFramesGivesTheFramesOfTheStoredRecords) {
    const ModbusDemoRecords demo = MakeModbusDemoRecords(12);
    CFrameBuilder stored(kGapNs, kNs);
    std::vector<ComFrame> fromFile;
    for (const ComRecord& record : demo.records)
        stored.Add(record, fromFile);
    stored.Flush(fromFile);

    // Live, the timer asks now and then, at times every earlier record has
    // been stored by.
    CFrameBuilder live(kGapNs, kNs);
    std::vector<ComFrame> fromLive;
    int64_t llPrevious = 0;
    for (const ComRecord& record : demo.records) {
        live.CloseIdle((llPrevious + record.sinceStart) / 2, fromLive);
        // One tick before the next record is the latest time by which all earlier ones are surely
        // in. A frame closed too early here would split where the stored run joins the bytes, and
        // the comparison below would fail.
        live.CloseIdle(record.sinceStart - 1, fromLive);
        live.Add(record, fromLive);
        llPrevious = record.sinceStart;
    }
    // The last answer: open one tick before the gap has passed, out at it.
    const size_t nCount = fromLive.size();
    live.CloseIdle(llPrevious + kGapNs - 1, fromLive);
    EXPECT_EQ(fromLive.size(), nCount);
    live.CloseIdle(llPrevious + kGapNs, fromLive);
    EXPECT_EQ(fromLive.size(), nCount + 1);
    live.Flush(fromLive);
    ASSERT_EQ(Describe(fromLive), Describe(fromFile));
    ASSERT_EQ(fromFile.size(), 24u);
    for (size_t i = 0; i < fromFile.size(); ++i) {
        EXPECT_EQ(fromLive[i].llFirstTicks, fromFile[i].llFirstTicks);
        EXPECT_EQ(fromLive[i].llLastTicks, fromFile[i].llLastTicks);
        EXPECT_EQ(fromLive[i].nFirstRecord, fromFile[i].nFirstRecord);
        // Requests and answers alternate, so frame 5 is answers[2].
        EXPECT_EQ(fromFile[i].bytes, i % 2 == 0 ? demo.requests[i / 2] : demo.answers[i / 2]);
    }
    // The same last answer is closed by Flush in one run and by CloseIdle in the other. That is
    // why the loop above leaves eEnd out.
    EXPECT_EQ(fromFile.back().eEnd, EFrameEnd::Flush);
    EXPECT_EQ(fromLive.back().eEnd, EFrameEnd::Gap);
}

TEST(FrameBuilder, DamagedTimesLoseNoByteAndResetStartsOver) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    CFrameBuilder builder(0, kNs);
    std::vector<ComFrame> frames;
    // With kMin and kMax side by side, the difference of two times does not fit int64_t. The
    // values -1 and 32767 lie outside the byte range. Where the frames split is left open; the
    // test asks only that all eight records are accounted for.
    const std::vector<TestRecord> records = {{1, 1, kMax}, {1, 2, kMin},    {2, 3, 0},
                                             {7, 4, kMin}, {255, 5, kMax},  {0, -1, 5},
                                             {1, 6, -5},   {2, 32767, kMax}};
    for (const TestRecord& r : records)
        builder.Add(MakeRecord(r), frames);
    builder.CloseIdle(kMin, frames);
    builder.Flush(frames);
    size_t nBytes = 0;
    for (const ComFrame& frame : frames)
        nBytes += frame.IsEvent() ? 1 : frame.bytes.size();
    EXPECT_EQ(nBytes, records.size());

    builder.Reset();
    frames.clear();
    builder.Add(MakeRecord({3, 0x33, 10}), frames);
    builder.Flush(frames);
    EXPECT_EQ(Describe(frames), "3:33");
    // Reset has to restart the record count too; otherwise this record would be number 8.
    EXPECT_EQ(frames[0].nFirstRecord, 0u);
}

TEST(FrameBuilder, TimesConvertToMicroseconds) {
    ComFrame frame;
    frame.llFrequency = kNs;
    frame.llFirstTicks = 1'234'567'890;
    frame.llLastTicks = -1'999;
    EXPECT_EQ(frame.FirstMicroseconds(), 1'234'567);
    // Conversion cuts towards zero, so -1999 ns gives -1 and not -2.
    EXPECT_EQ(frame.LastMicroseconds(), -1);
    frame.llFrequency = 1000;
    EXPECT_EQ(frame.FirstMicroseconds(), 1'234'567'890'000);
    // A tick is 1000 microseconds here, so the true result does not fit and the largest value is
    // returned instead of a wrapped one.
    EXPECT_EQ(TicksToMicroseconds(std::numeric_limits<int64_t>::max(), 1000),
              std::numeric_limits<int64_t>::max());
}
