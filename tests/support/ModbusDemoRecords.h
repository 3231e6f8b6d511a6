#pragma once
// The line simulator's demo as stored records: a Modbus RTU master on port 1
// reads three holding registers of unit 1 on port 2, every tenth time a
// missing one, which the slave answers with exception 2. The bytes, the
// slave's thinking times and the pacing are the simulator's (tools/linesim
// demo); the timing can be squeezed to stand for a faster line.
#include "records/ComRecord.h"

#include <cstdint>
#include <vector>

struct ModbusDemoTiming {
    int64_t llCharNs = 10'000'000'000 / 9600; // 8N1 at 9600 baud
    int64_t llThinkUnitNs = 1'000'000;        // the slave thinks 4 to 15 of these
    int64_t llCycleNs = 250'000'000;          // pause after each answer
};

struct ModbusDemoRecords {
    std::vector<ComRecord> records;
    std::vector<int64_t> responseNs; // per cycle: request's last byte to answer's first
    std::vector<std::vector<uint8_t>> requests;
    std::vector<std::vector<uint8_t>> answers;
};

// A bit-by-bit CRC, as the simulator computes it.
inline void AppendDemoCrc(std::vector<uint8_t>& frame) {
    uint16_t crc = 0xFFFF;
    for (const uint8_t b : frame) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<uint16_t>(crc >> 1);
    }
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
}

// Appends one frame's records, a character time apart from t on; returns the
// time after its last character.
inline int64_t AppendDemoFrame(std::vector<ComRecord>& records, uint8_t nPort,
                               const std::vector<uint8_t>& bytes, int64_t t, int64_t llCharNs) {
    for (const uint8_t b : bytes) {
        ComRecord record;
        record.value = b;
        record.port = nPort;
        record.firstPort = 1;
        record.secondPort = 2;
        record.sinceStart = t;
        record.index = static_cast<int32_t>(records.size());
        records.push_back(record);
        t += llCharNs;
    }
    return t;
}

inline ModbusDemoRecords MakeModbusDemoRecords(int nCycles, const ModbusDemoTiming& timing = {}) {
    ModbusDemoRecords demo;
    unsigned seed = 12345;
    auto random = [&seed](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int>((seed >> 16) % static_cast<unsigned>(hi - lo + 1));
    };
    int64_t t = timing.llCharNs;
    uint16_t counter = 0;
    for (int n = 0; n < nCycles; ++n) {
        const bool bad = n % 10 == 9;
        std::vector<uint8_t> request{0x01, 0x03, static_cast<uint8_t>(bad ? 0x01 : 0x00),
                                     0x00, 0x00, 0x03};
        AppendDemoCrc(request);
        t = AppendDemoFrame(demo.records, 1, request, t, timing.llCharNs);
        const int64_t llThink = random(4, 15) * timing.llThinkUnitNs;
        t += llThink;
        demo.responseNs.push_back(timing.llCharNs + llThink);
        std::vector<uint8_t> answer;
        if (bad) {
            answer = {0x01, 0x83, 0x02};
        } else {
            const int temperature = 215 + random(-8, 8);
            const int pressure = 1013 + random(-3, 3);
            ++counter;
            answer = {0x01,
                      0x03,
                      0x06,
                      static_cast<uint8_t>(temperature >> 8),
                      static_cast<uint8_t>(temperature),
                      static_cast<uint8_t>(pressure >> 8),
                      static_cast<uint8_t>(pressure),
                      static_cast<uint8_t>(counter >> 8),
                      static_cast<uint8_t>(counter)};
        }
        AppendDemoCrc(answer);
        t = AppendDemoFrame(demo.records, 2, answer, t, timing.llCharNs);
        t += timing.llCycleNs;
        demo.requests.push_back(std::move(request));
        demo.answers.push_back(std::move(answer));
    }
    return demo;
}
