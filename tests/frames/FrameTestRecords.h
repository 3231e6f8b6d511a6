#pragma once
// Records for the frame tests, written as (port, value, time) triples.
#include "frames/ComFrame.h"
#include "records/ComRecord.h"

#include <cstdint>
#include <string>
#include <vector>

struct TestRecord {
    uint8_t nPort;
    int nValue; // a byte or a line event's code
    int64_t llTime;
};

inline ComRecord MakeRecord(const TestRecord& r) {
    ComRecord record;
    record.port = r.nPort;
    record.value = static_cast<int16_t>(r.nValue);
    record.sinceStart = r.llTime;
    return record;
}

// "1:41 42 / 2:E9010" style summary of frames: port, then the bytes or the
// event, in the order they came out; the numbers are checked to count up.
inline std::string Describe(const std::vector<ComFrame>& frames) {
    std::string text;
    uint64_t nExpected = 1;
    for (const ComFrame& frame : frames) {
        if (frame.nNumber != nExpected++)
            text += "#" + std::to_string(frame.nNumber) + "?";
        if (!text.empty())
            text += " / ";
        text += std::to_string(frame.nPort) + ":";
        if (frame.IsEvent()) {
            text += "E" + std::to_string(frame.nEvent);
            continue;
        }
        static const char kHex[] = "0123456789ABCDEF";
        for (size_t i = 0; i < frame.bytes.size(); ++i) {
            if (i > 0)
                text += ' ';
            text += kHex[frame.bytes[i] >> 4];
            text += kHex[frame.bytes[i] & 15];
        }
    }
    return text;
}
