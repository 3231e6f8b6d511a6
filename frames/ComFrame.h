#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Why a frame closed.
enum class EFrameEnd : uint8_t {
    Gap,       // its port stayed idle for the frame gap
    LineEvent, // a line event of its port; also the end of an event entry
    Length,    // it reached ComFrame::kMaxBytes
    Flush,     // the records ended (a file's end, a stopped capture)
};

// A CRC's verdict on a Modbus RTU frame.
enum class EModbusCrc : uint8_t { Ok, Bad };

// The part a frame plays in Modbus RTU traffic.
enum class EModbusRole : uint8_t {
    None,      // not read: the protocol is off, or the entry is a line event
    TooShort,  // fewer than 4 bytes: no unit, function and CRC to read
    Request,   // a frame with a good CRC that answers nothing: it expects an answer
    Broadcast, // a request to unit 0, which no unit answers
    Answer,    // the answer (or exception) to an earlier request of another port
    Other,     // neither: a bad CRC that answers nothing, or an exception nobody asked for
};

// Whether a request got its answer. Only requests carry more than None.
enum class EModbusReply : uint8_t {
    None,
    Pending,  // its port sent nothing else yet
    Answered, // see llResponseTicks and nPartner
    NoAnswer, // its port sent the next request first
};

// What the Modbus RTU reading found in a frame.
struct ModbusReading {
    EModbusRole eRole = EModbusRole::None;
    uint8_t nUnit = 0;
    uint8_t nFunction = 0;   // without the exception bit
    bool bException = false; // the function byte had 0x80 set
    int nExceptionCode = -1; // the exception's code, -1 when the frame carries none
    EModbusCrc eCrc = EModbusCrc::Ok;
    uint16_t nCrcFound = 0;    // as the frame carries it (low byte first)
    uint16_t nCrcExpected = 0; // as the frame's bytes give it
    EModbusReply eReply = EModbusReply::None;
    // For an answered request and its answer: ticks from the request's last
    // byte to the answer's first.
    int64_t llResponseTicks = 0;
    uint64_t nPartner = 0; // the number of the answer or of the request it answers, 0 none
};

// One port's run of data records between two ends, or one line event as an
// entry of its own. Times are the records' ticks since the capture started,
// at llFrequency ticks per second.
struct ComFrame {
    static constexpr size_t kMaxBytes = 4096;

    uint64_t nNumber = 0;      // 1, 2, ... in the order of the frames' first records
    uint64_t nFirstRecord = 0; // position of its first record among those the builder took
    uint8_t nPort = 0;         // COM port, as the records carry it
    int nEvent = 0;            // a line event entry's value code; 0 for data
    EFrameEnd eEnd = EFrameEnd::Gap;
    int64_t llFirstTicks = 0;
    int64_t llLastTicks = 0;
    int64_t llFrequency = 1;
    std::vector<uint8_t> bytes; // empty for a line event entry
    ModbusReading modbus;

    bool IsEvent() const { return nEvent != 0; }
    int64_t FirstMicroseconds() const;
    int64_t LastMicroseconds() const;
};

// Ticks at a counter frequency as whole microseconds, rounded toward zero;
// no overflow for any tick count.
int64_t TicksToMicroseconds(int64_t llTicks, int64_t llFrequency);
