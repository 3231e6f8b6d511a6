#pragma once
#include "records/ComRecord.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

// What the benchmarks of the views share: their records and their main.

// A full buffer of traffic of two ports in alternating bursts of 16, one
// record every 86.8 µs: in the default display mode and time base, or with
// bMixed every display mode and time base in turn (a long capture whose
// settings were changed now and then).
inline std::vector<ComRecord> MakeBenchRecords(int nCount, bool bMixed) {
    std::vector<ComRecord> records(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        ComRecord& record = records[static_cast<size_t>(i)];
        record.index = i;
        record.value = static_cast<int16_t>((i * 7) % 256);
        record.port = static_cast<uint8_t>((i / 16) % 2 + 1);
        record.firstPort = 1;
        record.secondPort = 2;
        record.displayMode = static_cast<uint8_t>(bMixed ? (i / 1024) % 3 : 0);
        record.timeBase = static_cast<uint8_t>(bMixed ? (i / 4096) % 7 : 6);
        record.delta = 86800;
        record.sinceStart = static_cast<int64_t>(i) * 86800;
    }
    return records;
}

// Runs the benchmarks inside an application, offscreen unless a platform
// is asked for.
inline int RunQtBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
