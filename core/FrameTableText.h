#pragma once
#include "frames/ComFrame.h"

#include <string>

// The frames as a table, one line per frame: the cells the frames layout
// shows and copies. Windows-1252, no Qt.

enum EFrameColumn : int {
    FRAME_COLUMN_NUMBER,
    FRAME_COLUMN_TIME,
    FRAME_COLUMN_PORT,
    FRAME_COLUMN_LENGTH,
    FRAME_COLUMN_BYTES,
    // Read by Modbus RTU only:
    FRAME_COLUMN_UNIT,
    FRAME_COLUMN_FUNCTION,
    FRAME_COLUMN_CRC,
    FRAME_COLUMN_RESPONSE,
    kFrameColumns
};
// The columns that show without a protocol.
constexpr int kFrameColumnsPlain = FRAME_COLUMN_UNIT;

// The language module's words the cells use, Windows-1252.
struct FrameTableTexts {
    std::string strCrcOk;     // "OK"
    std::string strCrcBad;    // %1: the CRC's bytes as the frame should carry them
    std::string strNoAnswer;  // a request its port followed with the next one
    std::string strBroadcast; // a request to unit 0, which no unit answers
    std::string strException; // %1: the exception's code and name
};

// The text of one cell. The time is the time since start of the frame's
// first byte in time base nTimeBase (a number and the base's name, or a
// clock reading); the port "COM1"; the bytes in hex, whole; a line event
// entry names its event in the bytes column and leaves the length empty.
// The Modbus columns are empty for a frame the protocol did not read.
std::string FormatFrameCell(const ComFrame& frame, int nColumn, int nTimeBase,
                            const FrameTableTexts& texts);

// A frame the user is to notice: a line event, a bad CRC, a request that
// got no answer.
bool IsWarningFrame(const ComFrame& frame);
