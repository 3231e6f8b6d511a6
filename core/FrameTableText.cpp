/*
 * Gives the text of one table cell for a frame and tells which frames deserve notice. A cell is
 * chosen in two steps: first the columns that need no protocol, then, behind a check that the
 * frame was read as Modbus, the columns that show the reading. The helpers format bytes, codes and
 * times, and none of the functions here keeps state between calls.
 */
#include "core/FrameTableText.h"

#include "core/MessageText.h"
#include "frames/ModbusRtu.h"
#include "render/TimeFormat.h"
#include "render/ValueFormat.h"

#include <cinttypes>
#include <cstdio>

namespace {

// A frame with either of these roles gets empty Modbus cells, and its CRC does not count as a
// warning.
bool IsRead(const ModbusReading& reading) {
    return reading.eRole != EModbusRole::None && reading.eRole != EModbusRole::TooShort;
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string strText;
    // Two digits and a space for each byte, one character more than needed, as the first byte has
    // no space before it.
    strText.reserve(bytes.size() * 3);
    for (const uint8_t b : bytes) {
        if (!strText.empty())
            strText += ' ';
        // High digit first: 0xA5 takes entries 10 and 5, giving "A5".
        strText += kDigits[b >> 4];
        strText += kDigits[b & 0x0F];
    }
    return strText;
}

// "0x03 Read Holding Registers", or the code alone where the protocol names none.
std::string CodeAndName(int nCode, std::string_view name) {
    // Masked to a byte, the code takes four characters and the final zero, which fit in eight.
    char szCode[8];
    std::snprintf(szCode, sizeof szCode, "0x%02X", nCode & 0xFF);
    std::string strText = szCode;
    if (!name.empty()) {
        strText += ' ';
        strText += name;
    }
    return strText;
}

// Milliseconds to the microsecond: "12.345 ms".
std::string ResponseText(const ComFrame& frame) {
    const int64_t llUs = TicksToMicroseconds(frame.modbus.llResponseTicks, frame.llFrequency);
    // The magnitude is formed in unsigned arithmetic, since negating the smallest int64_t would
    // overflow. The sign is printed on its own because dividing would lose it: -500 us has 0 whole
    // milliseconds and shows as "-0.500 ms".
    const uint64_t nMagnitude = llUs < 0 ? 0 - static_cast<uint64_t>(llUs) : uint64_t(llUs);
    char szText[48];
    std::snprintf(szText, sizeof szText, "%s%" PRIu64 ".%03" PRIu64 " ms", llUs < 0 ? "-" : "",
                  nMagnitude / 1000, nMagnitude % 1000);
    return szText;
}

std::string TimeText(const ComFrame& frame, int nTimeBase) {
    std::string strText = FormatTimeStamp(frame.llFirstTicks, nTimeBase, frame.llFrequency);
    // Only the bases in this range get their name added as a unit.
    if (nTimeBase >= TIME_BASE_US && nTimeBase <= TIME_BASE_1MIN)
        strText += ' ' + GetTimeBaseName(nTimeBase);
    return strText;
}

} // namespace

std::string FormatFrameCell(const ComFrame& frame, int nColumn, int nTimeBase,
                            const FrameTableTexts& texts) {
    const ModbusReading& reading = frame.modbus;
    switch (nColumn) {
    case FRAME_COLUMN_NUMBER:
        return std::to_string(frame.nNumber);
    case FRAME_COLUMN_TIME:
        return TimeText(frame, nTimeBase);
    case FRAME_COLUMN_PORT:
        return "COM" + std::to_string(frame.nPort);
    case FRAME_COLUMN_LENGTH:
        return frame.IsEvent() ? std::string() : std::to_string(frame.bytes.size());
    case FRAME_COLUMN_BYTES:
        return frame.IsEvent() ? FormatValue(DISPLAY_HEX, frame.nEvent) : HexBytes(frame.bytes);
    default:
        break;
    }
    // The cells below use the fields of the reading, so a frame that was not read stops here with
    // an empty text.
    if (!IsRead(reading))
        return {};
    switch (nColumn) {
    case FRAME_COLUMN_UNIT:
        return std::to_string(reading.nUnit);
    case FRAME_COLUMN_FUNCTION: {
        // The code is shown with the exception bit but named without it: an exception to function
        // 0x03 shows 0x83 and the name of 0x03.
        const int nCode = reading.nFunction | (reading.bException ? kModbusExceptionBit : 0);
        std::string strText = CodeAndName(nCode, ModbusFunctionName(reading.nFunction));
        // A negative exception code is not shown, and the cell then ends after the function.
        if (reading.bException && reading.nExceptionCode >= 0)
            strText +=
                ", " + FillArguments(texts.strException,
                                     {CodeAndName(reading.nExceptionCode,
                                                  ModbusExceptionName(reading.nExceptionCode))});
        return strText;
    }
    case FRAME_COLUMN_CRC:
        if (reading.eCrc == EModbusCrc::Ok)
            return texts.strCrcOk;
        // Low byte first, the order in which Modbus RTU sends the CRC: an expected 0x0A84 shows as
        // "84 0A".
        return FillArguments(texts.strCrcBad,
                             {HexBytes({static_cast<uint8_t>(reading.nCrcExpected & 0xFF),
                                        static_cast<uint8_t>(reading.nCrcExpected >> 8)})});
    case FRAME_COLUMN_RESPONSE:
        // The role is asked first, so a broadcast shows as one whatever its reply state.
        if (reading.eRole == EModbusRole::Broadcast)
            return texts.strBroadcast;
        if (reading.eReply == EModbusReply::NoAnswer)
            return texts.strNoAnswer;
        // The response time shows on both the answered request and the answer.
        if (reading.eReply == EModbusReply::Answered || reading.eRole == EModbusRole::Answer)
            return ResponseText(frame);
        return {};
    default:
        return {};
    }
}

bool IsWarningFrame(const ComFrame& frame) {
    // A bad CRC counts only on a frame that was read; a missing answer counts without that check.
    return frame.IsEvent() || (IsRead(frame.modbus) && frame.modbus.eCrc == EModbusCrc::Bad) ||
           frame.modbus.eReply == EModbusReply::NoAnswer;
}
