#pragma once
#include "frames/ComFrame.h"

#include <cstdint>
#include <vector>

// A request's reply state, settled after the request came out.
struct ModbusVerdict {
    uint64_t nRequest = 0; // the request's frame number
    EModbusReply eReply = EModbusReply::None;
    int64_t llResponseTicks = 0;
    uint64_t nAnswer = 0; // the answer's frame number, 0 for no answer
    uint8_t nPort = 0;    // the request's port, for a caller that no longer keeps its frame
};

// Reads frames as Modbus RTU, in the order of their numbers, and pairs
// requests with answers: a request is answered by a later frame of another
// port with the same unit and function (or its exception); when its own
// port sends the next request first, it got no answer. A frame with a bad
// CRC may be an answer (the CRC state shows it), but it is no request, as
// no unit takes it for one; nor is an exception, nor a frame of a function
// whose requests have another length (reading registers, coils and inputs,
// writing several). Requests to unit 0 are broadcasts, which expect no
// answer.
class CModbusMatcher {
  public:
    // Fills frame.modbus. The requests the frame answers or ends get their
    // verdict appended to settled, as their frames came out earlier.
    void Read(ComFrame& frame, std::vector<ModbusVerdict>& settled);
    // Forgets the pending requests.
    void Reset() { m_pending.clear(); }

  private:
    struct SPending {
        uint8_t nPort;
        uint8_t nUnit;
        uint8_t nFunction;
        uint64_t nNumber;
        int64_t llLastTicks;
    };
    // At most one request per port waits for its answer.
    std::vector<SPending> m_pending;
};
