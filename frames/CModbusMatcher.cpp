#include "frames/CModbusMatcher.h"

#include "frames/ModbusRtu.h"

#include <algorithm>
#include <limits>
#include <span>

namespace {

// The answer's first tick minus the request's last, held to int64 for the
// times of a damaged file.
int64_t ResponseTicks(int64_t llAnswerFirst, int64_t llRequestLast) {
    int64_t llTicks = 0;
    if (__builtin_sub_overflow(llAnswerFirst, llRequestLast, &llTicks))
        return llAnswerFirst > llRequestLast ? std::numeric_limits<int64_t>::max()
                                             : std::numeric_limits<int64_t>::min();
    return llTicks;
}

// Whether the frame has the length of a request of its function, for the
// functions whose requests and answers differ in length: an answer whose
// request went missing (cut by a gap, a bad CRC) is then no request, which
// the master's next request would pair with, and so on with every pair
// after it.
bool HasRequestLength(uint8_t nFunction, std::span<const uint8_t> bytes) {
    const size_t nBytes = bytes.size();
    switch (nFunction) {
    case 1: // read coils, discrete inputs, holding and input registers
    case 2:
    case 3:
    case 4:
        return nBytes == 8;
    case 15: // write multiple coils and registers: their byte count at 6
    case 16:
        return nBytes >= 9 && nBytes == 9u + bytes[6];
    default:
        return true;
    }
}

} // namespace

void CModbusMatcher::Read(ComFrame& frame, std::vector<ModbusVerdict>& settled) {
    if (frame.IsEvent()) {
        frame.modbus = ModbusReading();
        return;
    }
    ModbusReading& reading = frame.modbus;
    reading = ReadModbusBytes(frame.bytes);
    if (reading.eRole == EModbusRole::TooShort)
        return;

    // The oldest request of another port this frame answers.
    auto answered = m_pending.end();
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
        if (it->nPort != frame.nPort && it->nUnit == reading.nUnit &&
            it->nFunction == reading.nFunction &&
            (answered == m_pending.end() || it->nNumber < answered->nNumber))
            answered = it;
    if (answered != m_pending.end()) {
        reading.eRole = EModbusRole::Answer;
        reading.nPartner = answered->nNumber;
        reading.llResponseTicks = ResponseTicks(frame.llFirstTicks, answered->llLastTicks);
        settled.push_back({answered->nNumber, EModbusReply::Answered, reading.llResponseTicks,
                           frame.nNumber, answered->nPort});
        m_pending.erase(answered);
        return;
    }
    if (reading.eCrc != EModbusCrc::Ok || reading.bException ||
        !HasRequestLength(reading.nFunction, frame.bytes))
        return; // Other

    // A request: the one its port sent before stays without an answer.
    const auto previous = std::find_if(m_pending.begin(), m_pending.end(),
                                       [&](const SPending& p) { return p.nPort == frame.nPort; });
    if (previous != m_pending.end()) {
        settled.push_back({previous->nNumber, EModbusReply::NoAnswer, 0, 0, previous->nPort});
        m_pending.erase(previous);
    }
    if (reading.nUnit == 0) {
        reading.eRole = EModbusRole::Broadcast;
        return;
    }
    reading.eRole = EModbusRole::Request;
    reading.eReply = EModbusReply::Pending;
    m_pending.push_back(
        {frame.nPort, reading.nUnit, reading.nFunction, frame.nNumber, frame.llLastTicks});
}
