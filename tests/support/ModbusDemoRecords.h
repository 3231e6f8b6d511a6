#pragma once
// The line simulator's demo as stored records: the master on port 1, the
// slave on port 2. The bytes, the slave's thinking times and the pacing are
// the simulator's (tools/linesim demo); the timing can be squeezed to stand
// for a faster line.
#include "records/ComRecord.h"
#include "tools/linesim/DemoDialogue.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ModbusDemoTiming {
    int64_t llCharNs = 10'000'000'000 / 9600; // 8N1 at 9600 baud
    int64_t llThinkUnitNs = 1'000'000;        // the length of one of the slave's thinking ms
    int64_t llCycleNs = 250'000'000;          // pause after each answer
};

struct ModbusDemoRecords {
    std::vector<ComRecord> records;
    std::vector<int64_t> responseNs; // per cycle: request's last byte to answer's first
    std::vector<std::vector<uint8_t>> requests;
    std::vector<std::vector<uint8_t>> answers;
};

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
    CDemoDialogue dialogue;
    int64_t t = timing.llCharNs;
    for (int n = 0; n < nCycles; ++n) {
        DemoCycle cycle = dialogue.Next();
        t = AppendDemoFrame(demo.records, 1, cycle.request, t, timing.llCharNs);
        const int64_t llThink = cycle.nThinkMs * timing.llThinkUnitNs;
        t += llThink;
        demo.responseNs.push_back(timing.llCharNs + llThink);
        t = AppendDemoFrame(demo.records, 2, cycle.answer, t, timing.llCharNs);
        t += timing.llCycleNs;
        demo.requests.push_back(std::move(cycle.request));
        demo.answers.push_back(std::move(cycle.answer));
    }
    return demo;
}

// The demo squeezed to 1.2 MB/s for the benchmarks: a character every
// 833 ns, the slave thinking 8 to 30 us, 20 us between polls; nRecords of
// it. With a gap of 10 us its frames are the dialogue's 5 to 11 bytes.
inline std::vector<ComRecord> MakeFastModbusDemoRecords(size_t nRecords) {
    ModbusDemoTiming timing;
    timing.llCharNs = 1'000'000'000 / 1'200'000;
    timing.llThinkUnitNs = 2'000;
    timing.llCycleNs = 20'000;
    // A cycle holds at least 8 + 5 records.
    std::vector<ComRecord> records =
        MakeModbusDemoRecords(static_cast<int>(nRecords / 13 + 1), timing).records;
    records.resize(nRecords);
    return records;
}
