// Arbitrary records cut into frames and read as Modbus RTU, with the live
// timer's calls in between. The first byte picks the gap, the counter and
// the protocol, and whether the rest is stored 32-byte records (a capture
// file) or short steps that steer ports, values and times.
#include "frames/CFrameStream.h"
#include "frames/ModbusRtu.h"
#include "records/ValueCodes.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>

namespace {

void Check(bool bHolds, const char* pszWhat) {
    if (!bHolds) {
        std::fprintf(stderr, "frame fuzz: %s\n", pszWhat);
        std::abort();
    }
}

constexpr int64_t kGapsNs[] = {
    0, 1, 100'000, 1'750'000, 3'645'834, 3'600'000'000'000, std::numeric_limits<int64_t>::max(),
    -5};
constexpr int kEvents[] = {VALUE_BREAK,       VALUE_FRAMING, VALUE_IO_ERROR, VALUE_OVERRUN,
                           VALUE_RX_OVERFLOW, VALUE_PARITY,  VALUE_TX_FULL,  999};

// A step of four bytes: port and kind, value, time step (signed, scaled).
void FeedSteps(CFrameStream& stream, std::span<const uint8_t> data, uint64_t& nRecords) {
    int64_t llTime = 0;
    for (size_t i = 0; i + 4 <= data.size(); i += 4) {
        const uint8_t nKind = data[i];
        const int16_t nStep = static_cast<int16_t>(data[i + 2] | data[i + 3] << 8);
        // Steps up to about 33 ms either way at 1 µs, further at 1 ms.
        const int64_t llStep = (nKind & 0x10) != 0 ? nStep * 1'000'000LL : nStep * 1'000LL;
        llTime += llStep;
        if ((nKind & 0x20) != 0) {
            stream.CloseIdle(llTime);
            continue;
        }
        ComRecord record;
        record.port = (nKind & 0x80) != 0 ? data[i + 1] : static_cast<uint8_t>(1 + (nKind & 1));
        record.value = (nKind & 0x40) != 0 ? static_cast<int16_t>(kEvents[data[i + 1] & 7])
                                           : static_cast<int16_t>(data[i + 1]);
        record.sinceStart = llTime;
        stream.Add(record);
        ++nRecords;
    }
}

void FeedRecords(CFrameStream& stream, std::span<const uint8_t> data, uint64_t& nRecords) {
    for (size_t i = 0; i + kComRecordSize <= data.size(); i += kComRecordSize) {
        stream.Add(ReadComRecord(data.subspan(i).first<kComRecordSize>()));
        ++nRecords;
    }
}

// What must hold of any frames, whatever the records were.
void CheckFrames(const CFrameStream& stream, uint64_t nRecords) {
    uint64_t nTaken = 0;
    uint64_t nFirst = 0;
    uint64_t nFrames[256] = {};
    for (size_t i = 0; i < stream.GetCount(); ++i) {
        const ComFrame& frame = stream.GetFrame(i);
        Check(frame.nNumber == i + 1, "numbers count up from 1");
        Check(i == 0 || frame.nFirstRecord > nFirst, "frames in order of first records");
        nFirst = frame.nFirstRecord;
        Check(frame.IsEvent() == frame.bytes.empty(), "a data frame holds bytes, an event none");
        Check(frame.bytes.size() <= ComFrame::kMaxBytes, "no frame beyond 4096 bytes");
        nTaken += frame.IsEvent() ? 1 : frame.bytes.size();
        nFrames[frame.nPort] += frame.IsEvent() ? 0 : 1;
        const ModbusReading& reading = frame.modbus;
        // Names are looked up for whatever the frame says.
        (void)ModbusFunctionName(reading.nFunction);
        (void)ModbusExceptionName(reading.nExceptionCode);
        if (reading.nPartner != 0) {
            Check(reading.nPartner <= stream.GetCount(), "a partner is a frame");
            const ComFrame& partner = stream.GetFrame(reading.nPartner - 1);
            Check(partner.nPort != frame.nPort, "answers come from another port");
            Check(partner.modbus.nPartner == frame.nNumber, "pairs point at each other");
            Check(partner.modbus.nUnit == reading.nUnit &&
                      partner.modbus.nFunction == reading.nFunction,
                  "pairs share unit and function");
        }
        Check((reading.eReply == EModbusReply::Answered) ==
                  (reading.eRole == EModbusRole::Request && reading.nPartner != 0),
              "answered requests have their answer");
    }
    Check(nTaken == nRecords, "every record is in one frame");
    for (int nPort = 0; nPort < 256; ++nPort)
        Check(stream.GetCounts(static_cast<uint8_t>(nPort)).nFrames == nFrames[nPort],
              "counts agree with the frames");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0)
        return 0;
    const uint8_t nSetup = pData[0];
    FrameOptions options;
    options.llGapNs = kGapsNs[nSetup & 7];
    options.llFrequency = (nSetup & 0x08) != 0 ? 1000 : 1'000'000'000;
    options.eProtocol = (nSetup & 0x10) != 0 ? EFrameProtocol::None : EFrameProtocol::ModbusRtu;
    CFrameStream stream(options);
    const std::span<const uint8_t> rest(pData + 1, nSize - 1);
    uint64_t nRecords = 0;
    if ((nSetup & 0x20) != 0)
        FeedRecords(stream, rest, nRecords);
    else
        FeedSteps(stream, rest, nRecords);
    stream.Flush();
    (void)stream.TakeChanged();
    CheckFrames(stream, nRecords);
    return 0;
}
