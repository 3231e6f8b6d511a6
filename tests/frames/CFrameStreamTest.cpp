#include "frames/CFrameStream.h"
#include "frames/ModbusRtu.h"
#include "records/ValueCodes.h"
#include "tests/frames/FrameTestRecords.h"
#include "tests/support/ModbusDemoRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kNs = 1'000'000'000;

FrameOptions Options(EFrameProtocol eProtocol) {
    FrameOptions options;
    options.llGapNs = 1'750'000;
    options.eProtocol = eProtocol;
    options.llFrequency = kNs;
    return options;
}

std::vector<uint8_t> WithCrc(std::vector<uint8_t> body) {
    AppendModbusCrc(body);
    return body;
}

// The frames of these records, all of them out.
CFrameStream FramesOf(const std::vector<ComRecord>& records, EFrameProtocol eProtocol) {
    CFrameStream stream(Options(eProtocol));
    stream.Add(records);
    stream.Flush();
    return stream;
}

} // namespace

TEST(FrameStream, DemoRequestsAreAnsweredWithTheSlavesResponseTimes) {
    const ModbusDemoRecords demo = MakeModbusDemoRecords(20);
    CFrameStream stream = FramesOf(demo.records, EFrameProtocol::ModbusRtu);
    ASSERT_EQ(stream.GetCount(), 40u);
    for (size_t n = 0; n < 20; ++n) {
        const ComFrame& request = stream.GetFrame(2 * n);
        const ComFrame& answer = stream.GetFrame(2 * n + 1);
        SCOPED_TRACE(n);
        EXPECT_EQ(request.nPort, 1);
        EXPECT_EQ(request.modbus.eRole, EModbusRole::Request);
        EXPECT_EQ(request.modbus.eCrc, EModbusCrc::Ok);
        EXPECT_EQ(request.modbus.nUnit, 1);
        EXPECT_EQ(request.modbus.nFunction, 3);
        EXPECT_EQ(request.modbus.eReply, EModbusReply::Answered);
        EXPECT_EQ(request.modbus.llResponseTicks, demo.responseNs[n]);
        EXPECT_EQ(request.modbus.nPartner, answer.nNumber);
        EXPECT_EQ(answer.nPort, 2);
        EXPECT_EQ(answer.modbus.eRole, EModbusRole::Answer);
        EXPECT_EQ(answer.modbus.eCrc, EModbusCrc::Ok);
        EXPECT_EQ(answer.modbus.nPartner, request.nNumber);
        EXPECT_EQ(answer.modbus.llResponseTicks, demo.responseNs[n]);
        // Every tenth request asks for a missing register.
        EXPECT_EQ(answer.modbus.bException, n % 10 == 9);
        EXPECT_EQ(answer.modbus.nExceptionCode, n % 10 == 9 ? 2 : -1);
    }
    EXPECT_EQ(ModbusExceptionName(stream.GetFrame(19).modbus.nExceptionCode),
              "Illegal Data Address");
    for (const uint8_t nPort : {1, 2}) {
        const FrameCounts counts = stream.GetCounts(nPort);
        EXPECT_EQ(counts.nFrames, 20u);
        EXPECT_EQ(counts.nCrcErrors, 0u);
        EXPECT_EQ(counts.nNoAnswer, 0u);
    }
    // Each request was answered after it came out.
    std::vector<size_t> expected;
    for (size_t n = 0; n < 20; ++n)
        expected.push_back(2 * n);
    EXPECT_EQ(stream.TakeChanged(), expected);
    EXPECT_TRUE(stream.TakeChanged().empty());
}

// A capture that starts with the slave's answer, and a request whose first
// byte came apart from the rest: the roles never swap, so every whole
// request after them is answered by its own answer with the slave's time.
TEST(FrameStream, AnswerFirstAndABrokenRequestDoNotSwapTheRoles) {
    ModbusDemoRecords demo = MakeModbusDemoRecords(8);
    std::vector<ComRecord> records(demo.records.begin() + demo.requests[0].size(),
                                   demo.records.end());
    // Cycle 3's request: its first byte a gap ahead of the rest.
    size_t nAt = demo.answers[0].size();
    for (size_t n = 1; n < 3; ++n)
        nAt += demo.requests[n].size() + demo.answers[n].size();
    for (size_t i = 0; i < nAt + 1; ++i)
        records[i].sinceStart -= 10'000'000;
    CFrameStream stream = FramesOf(records, EFrameProtocol::ModbusRtu);
    // The first answer, two cycles, the broken request's two pieces, its
    // answer, then four cycles.
    ASSERT_EQ(stream.GetCount(), 1u + 4 + 2 + 1 + 8);
    EXPECT_EQ(stream.GetFrame(0).modbus.eRole, EModbusRole::Other);
    EXPECT_EQ(stream.GetFrame(5).modbus.eRole, EModbusRole::TooShort);
    EXPECT_EQ(stream.GetFrame(6).modbus.eRole, EModbusRole::Other);
    EXPECT_EQ(stream.GetFrame(7).modbus.eRole, EModbusRole::Other);
    for (const size_t nRequest : {1, 3, 8, 10, 12, 14}) {
        SCOPED_TRACE(nRequest);
        const ComFrame& request = stream.GetFrame(nRequest);
        EXPECT_EQ(request.nPort, 1);
        EXPECT_EQ(request.modbus.eRole, EModbusRole::Request);
        EXPECT_EQ(request.modbus.eReply, EModbusReply::Answered);
        EXPECT_EQ(request.modbus.nPartner, request.nNumber + 1);
        EXPECT_EQ(stream.GetFrame(nRequest + 1).modbus.eRole, EModbusRole::Answer);
        const size_t nCycle = nRequest < 5 ? (nRequest + 1) / 2 : (nRequest - 8) / 2 + 4;
        EXPECT_EQ(request.modbus.llResponseTicks, demo.responseNs[nCycle]);
    }
    EXPECT_EQ(stream.GetCounts(1).nNoAnswer, 0u);
    EXPECT_EQ(stream.GetCounts(1).nCrcErrors, 1u);
}

TEST(FrameStream, WithoutAProtocolFramesAreNotRead) {
    CFrameStream stream = FramesOf(MakeModbusDemoRecords(2).records, EFrameProtocol::None);
    ASSERT_EQ(stream.GetCount(), 4u);
    for (size_t i = 0; i < stream.GetCount(); ++i)
        EXPECT_EQ(stream.GetFrame(i).modbus.eRole, EModbusRole::None);
    EXPECT_EQ(stream.GetCounts(1).nFrames, 2u);
    EXPECT_TRUE(stream.TakeChanged().empty());
}

TEST(FrameStream, NoAnswerBroadcastBadCrcAndShortFrames) {
    struct SFrameCase {
        uint8_t nPort;
        std::vector<uint8_t> bytes; // a line event's code alone in nEvent
        int nEvent;
        EModbusRole eRole;
        EModbusReply eReply;
        EModbusCrc eCrc;
    };
    const std::vector<uint8_t> read1 = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    const std::vector<uint8_t> read2 = WithCrc({0x02, 0x03, 0x00, 0x00, 0x00, 0x01});
    std::vector<uint8_t> answer2Corrupted = WithCrc({0x02, 0x03, 0x02, 0x12, 0x34});
    answer2Corrupted[3] ^= 0x40;
    std::vector<uint8_t> read1Corrupted = read1;
    read1Corrupted[5] = 0x02;
    const SFrameCase frames[] = {
        // Asked twice: the first got no answer, the second an exception.
        {1, read1, 0, EModbusRole::Request, EModbusReply::NoAnswer, EModbusCrc::Ok},
        {1, read1, 0, EModbusRole::Request, EModbusReply::Answered, EModbusCrc::Ok},
        {2, WithCrc({0x01, 0x83, 0x04}), 0, EModbusRole::Answer, EModbusReply::None,
         EModbusCrc::Ok},
        // A broadcast expects nothing, and the next request does not change it.
        {1, WithCrc({0x00, 0x06, 0x00, 0x10, 0x00, 0x01}), 0, EModbusRole::Broadcast,
         EModbusReply::None, EModbusCrc::Ok},
        // Answered by a frame with a bad CRC, across a line event and a
        // frame too short to read.
        {1, read2, 0, EModbusRole::Request, EModbusReply::Answered, EModbusCrc::Ok},
        {2, {}, VALUE_FRAMING, EModbusRole::None, EModbusReply::None, EModbusCrc::Ok},
        {2, {0x02, 0x03}, 0, EModbusRole::TooShort, EModbusReply::None, EModbusCrc::Ok},
        {2, answer2Corrupted, 0, EModbusRole::Answer, EModbusReply::None, EModbusCrc::Bad},
        // A damaged request is none; the good one after it is not answered by
        // a frame of its own port, which is the next request.
        {1, read1Corrupted, 0, EModbusRole::Other, EModbusReply::None, EModbusCrc::Bad},
        {1, read1, 0, EModbusRole::Request, EModbusReply::NoAnswer, EModbusCrc::Ok},
        {1, read1, 0, EModbusRole::Request, EModbusReply::NoAnswer, EModbusCrc::Ok},
        // Another unit answering is none of this request's business, and
        // with an answer's shape it is no request either.
        {1, read2, 0, EModbusRole::Request, EModbusReply::Pending, EModbusCrc::Ok},
        {2, WithCrc({0x01, 0x03, 0x02, 0x00, 0x00}), 0, EModbusRole::Other, EModbusReply::None,
         EModbusCrc::Ok},
        {2, {0x55}, 0, EModbusRole::TooShort, EModbusReply::None, EModbusCrc::Ok},
    };
    std::vector<ComRecord> records;
    int64_t t = 0;
    for (const SFrameCase& frame : frames) {
        t += 10'000'000;
        if (frame.nEvent != 0)
            records.push_back(MakeRecord({frame.nPort, frame.nEvent, t}));
        else
            AppendDemoFrame(records, frame.nPort, frame.bytes, t, 100'000);
    }
    CFrameStream stream = FramesOf(records, EFrameProtocol::ModbusRtu);
    ASSERT_EQ(stream.GetCount(), std::size(frames));
    for (size_t i = 0; i < std::size(frames); ++i) {
        const ModbusReading& reading = stream.GetFrame(i).modbus;
        SCOPED_TRACE(i);
        EXPECT_EQ(stream.GetFrame(i).nEvent, frames[i].nEvent);
        EXPECT_EQ(reading.eRole, frames[i].eRole);
        EXPECT_EQ(reading.eReply, frames[i].eReply);
        EXPECT_EQ(reading.eCrc, frames[i].eCrc);
    }
    // Response times run from the request's last byte to the answer's first.
    const int64_t llResponse = 10'000'000 - 7 * 100'000; // 8 bytes, 0.1 ms apart
    EXPECT_EQ(stream.GetFrame(1).modbus.llResponseTicks, llResponse);
    EXPECT_EQ(stream.GetFrame(1).modbus.nPartner, 3u);
    EXPECT_EQ(stream.GetFrame(2).modbus.nExceptionCode, 4);
    EXPECT_EQ(stream.GetFrame(4).modbus.llResponseTicks, 2 * 10'000'000 + llResponse);
    EXPECT_EQ(stream.GetFrame(0).modbus.nPartner, 0u);

    EXPECT_EQ(stream.GetCounts(1).nFrames, 8u);
    EXPECT_EQ(stream.GetCounts(1).nNoAnswer, 3u);
    EXPECT_EQ(stream.GetCounts(1).nCrcErrors, 1u);
    EXPECT_EQ(stream.GetCounts(2).nFrames, 5u);
    EXPECT_EQ(stream.GetCounts(2).nNoAnswer, 0u);
    EXPECT_EQ(stream.GetCounts(2).nCrcErrors, 1u);

    stream.Reset();
    EXPECT_EQ(stream.GetCount(), 0u);
    EXPECT_EQ(stream.GetCounts(1).nFrames, 0u);
}

TEST(FrameStream, DroppedFramesLeaveTheRestNumberedAndRequestsCounted) {
    // Request 1 (port 2) waits; frames 2 to 4 are another unit's request
    // and answer and a third request. Once the oldest three are dropped, request 1's
    // no-answer still counts, and the answer to a kept request reaches its
    // row by the row's new index.
    const std::vector<uint8_t> read1 = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    const std::vector<uint8_t> read2 = WithCrc({0x02, 0x03, 0x00, 0x00, 0x00, 0x01});
    const std::vector<uint8_t> answer2 = WithCrc({0x02, 0x03, 0x02, 0x12, 0x34});
    CFrameStream stream(Options(EFrameProtocol::ModbusRtu));
    std::vector<ComRecord> records;
    int64_t t = 0;
    const std::pair<uint8_t, std::vector<uint8_t>> frames[] = {
        {2, read1}, {1, read2}, {2, answer2}, {1, read2}};
    for (const auto& [nPort, bytes] : frames)
        t = AppendDemoFrame(records, nPort, bytes, t + 10'000'000, 100'000);
    stream.Add(records);
    stream.Flush();
    ASSERT_EQ(stream.GetCount(), 4u);
    (void)stream.TakeChanged();

    stream.DropOldest(3);
    EXPECT_EQ(stream.GetFirstNumber(), 4u);
    ASSERT_EQ(stream.GetCount(), 1u);
    EXPECT_EQ(stream.GetFrame(0).nNumber, 4u);

    // Port 2's next request ends request 1 without an answer; the answer
    // on port 2 to frame 4 settles the kept row 0.
    records.clear();
    AppendDemoFrame(records, 2, answer2, t + 10'000'000, 100'000);
    t = records.back().sinceStart;
    AppendDemoFrame(records, 2, read1, t + 10'000'000, 100'000);
    stream.Add(records);
    stream.Flush();
    EXPECT_EQ(stream.TakeChanged(), std::vector<size_t>{0});
    EXPECT_EQ(stream.GetFrame(0).modbus.eReply, EModbusReply::Answered);
    EXPECT_EQ(stream.GetFrame(1).modbus.nPartner, 4u);
    EXPECT_EQ(stream.GetCounts(2).nNoAnswer, 1u);
    EXPECT_EQ(stream.GetCounts(1).nNoAnswer, 0u);
}

TEST(FrameStream, ARequestWaitingAtARunsEndIsNotPairedWithTheNextRunsAnswers) {
    // Run 1 ends while a request on port 1 waits, its last byte at 900 ms.
    // Run 2's clock starts again: its first frame answers the same unit
    // and function, then port 1 asks another unit, which answers.
    const std::vector<uint8_t> read1 = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    const std::vector<uint8_t> answer1 = WithCrc({0x01, 0x03, 0x02, 0x12, 0x34});
    const std::vector<uint8_t> read2 = WithCrc({0x02, 0x03, 0x00, 0x00, 0x00, 0x01});
    const std::vector<uint8_t> answer2 = WithCrc({0x02, 0x03, 0x02, 0x56, 0x78});
    CFrameStream stream(Options(EFrameProtocol::ModbusRtu));
    std::vector<ComRecord> records;
    AppendDemoFrame(records, 1, read1, 900'000'000 - 700'000, 100'000);
    stream.Add(records);
    EXPECT_EQ(stream.GetCount(), 0u); // no gap seen yet: still open
    stream.EndRun();
    ASSERT_EQ(stream.GetCount(), 1u);
    EXPECT_EQ(stream.GetFrame(0).modbus.eReply, EModbusReply::Pending);
    (void)stream.TakeChanged();

    records.clear();
    int64_t t = AppendDemoFrame(records, 2, answer1, 5'000'000, 100'000);
    t = AppendDemoFrame(records, 1, read2, t + 10'000'000, 100'000);
    AppendDemoFrame(records, 2, answer2, t + 3'000'000, 100'000);
    stream.Add(records);
    stream.Flush();
    ASSERT_EQ(stream.GetCount(), 4u);
    // The old request is neither answered across the runs nor claimed to
    // have had no answer; nothing reaches its row.
    const ModbusReading& old = stream.GetFrame(0).modbus;
    EXPECT_EQ(old.eReply, EModbusReply::Pending);
    EXPECT_EQ(old.nPartner, 0u);
    EXPECT_EQ(old.llResponseTicks, 0);
    EXPECT_NE(stream.GetFrame(1).modbus.eRole, EModbusRole::Answer);
    EXPECT_EQ(stream.GetFrame(1).modbus.nPartner, 0u);
    EXPECT_EQ(stream.GetCounts(1).nNoAnswer, 0u);
    // The new run pairs its own request and answer.
    EXPECT_EQ(stream.GetFrame(2).modbus.eReply, EModbusReply::Answered);
    EXPECT_EQ(stream.GetFrame(2).modbus.llResponseTicks, 3'000'000 + 100'000);
    EXPECT_EQ(stream.GetFrame(3).modbus.nPartner, 3u);
    EXPECT_EQ(stream.TakeChanged(), std::vector<size_t>{2});
}

TEST(FrameStream, AnAnswerWhoseRequestWasLostIsNoRequest) {
    // The master's request is cut by a gap and fails its CRC; the slave's
    // answer to it comes alone. The polls after it pair as before, each
    // request with its own answer, not with the answer before it.
    const std::vector<uint8_t> read1 = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x03});
    const std::vector<uint8_t> answer1 =
        WithCrc({0x01, 0x03, 0x06, 0x00, 0xD4, 0x03, 0xF2, 0x02, 0x77});
    const std::vector<uint8_t> write16 =
        WithCrc({0x01, 0x10, 0x00, 0x00, 0x00, 0x01, 0x02, 0x12, 0x34});
    const std::vector<uint8_t> written16 = WithCrc({0x01, 0x10, 0x00, 0x00, 0x00, 0x01});
    const std::pair<uint8_t, std::vector<uint8_t>> frames[] = {
        {1, {read1.begin(), read1.begin() + 3}}, // too short to read
        {1, {read1.begin() + 3, read1.end()}},   // bad CRC
        {2, answer1},                            // its request lost
        {1, read1},
        {2, answer1},
        {1, read1},
        {2, answer1},
        {1, written16}, // a write's answer, on the master's line: shorter than a write
        {1, write16},
        {2, written16},
    };
    std::vector<ComRecord> records;
    int64_t t = 0;
    for (const auto& [nPort, bytes] : frames)
        t = AppendDemoFrame(records, nPort, bytes, t + 10'000'000, 100'000);
    CFrameStream stream = FramesOf(records, EFrameProtocol::ModbusRtu);
    ASSERT_EQ(stream.GetCount(), std::size(frames));
    const EModbusRole roles[] = {EModbusRole::TooShort, EModbusRole::Other,  EModbusRole::Other,
                                 EModbusRole::Request,  EModbusRole::Answer, EModbusRole::Request,
                                 EModbusRole::Answer,   EModbusRole::Other,  EModbusRole::Request,
                                 EModbusRole::Answer};
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stream.GetFrame(i).modbus.eRole, roles[i]);
        if (roles[i] == EModbusRole::Answer) {
            EXPECT_EQ(stream.GetFrame(i).modbus.nPartner, i);
            EXPECT_EQ(stream.GetFrame(i).modbus.llResponseTicks, 10'100'000);
        }
    }
    EXPECT_EQ(stream.GetCounts(1).nNoAnswer, 0u);
    EXPECT_EQ(stream.GetCounts(2).nNoAnswer, 0u);
}
