// Whether the frames layout keeps up with a capture at 2 x 1.2 MB/s: the
// user-interface thread's work for one second of such traffic, handed over
// as the capture does, in the chunks of a 50 ms refresh, each followed by
// the timer's idle close and a turn of the event loop in which the table
// lays itself out and repaints. Reported per chunk, and per second of
// traffic as the share of one core it takes (core_pct).
//
// demo: the simulator's Modbus dialogue squeezed to 1.2 MB/s, the gap
//   10 us (as bench/frames): frames of 5 to 11 bytes, the most rows per
//   second;
// bulk: both ports sending without a pause, one byte each in turn, cut
//   into 4096-byte frames, each CRC checked.
// With "modbus" 0 the protocol is off. The table runs at its bound, so
// every few chunks drop its oldest rows, as in a long capture.
#include "bench/ui/BenchSupport.h"
#include "tests/support/ModbusDemoRecords.h"
#include "ui/views/ComFramesView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int64_t kCharNs = 1'000'000'000 / 1'200'000;
// One second of 2 x 1.2 MB/s, a record per byte, in 20 refreshes.
constexpr size_t kSecond = 2'400'000;
constexpr size_t kChunk = kSecond / 20;
// How far behind the newest record the timer closes idle frames, as the
// main frame does (a tenth of a second).
constexpr int64_t kLagNs = 100'000'000;

const QStringList kHeaders = {"Nr.",  "Zeit",     "Port", "Länge",  "Bytes",
                              "Unit", "Funktion", "CRC",  "Antwort"};

std::vector<ComRecord> BulkSecond() {
    std::vector<ComRecord> records(kSecond);
    for (size_t i = 0; i < kSecond; ++i) {
        ComRecord& record = records[i];
        record.port = static_cast<uint8_t>(1 + i % 2);
        record.firstPort = 1;
        record.secondPort = 2;
        record.value = static_cast<int16_t>((i / 2 + 17 * (1 + i % 2)) % 251);
        record.sinceStart = static_cast<int64_t>(i / 2) * kCharNs;
    }
    return records;
}

void Run(benchmark::State& state, std::vector<ComRecord> records, int64_t llGapNs) {
    for (ComRecord& record : records)
        record.timeBase = 6;
    FrameOptions options;
    options.llGapNs = llGapNs;
    options.eProtocol = state.range(0) != 0 ? EFrameProtocol::ModbusRtu : EFrameProtocol::None;
    ComFramesView view(kHeaders, {"OK", "falsch, %1", "keine Antwort", "Rundruf", "Ausnahme %1"},
                       options);
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();

    const int64_t llSpan = records.back().sinceStart + kCharNs;
    int64_t llShift = 0;
    // Each second goes on where the one before ended.
    auto nextSecond = [&] {
        for (ComRecord& record : records)
            record.sinceStart += llShift;
        llShift = llSpan;
    };
    auto feedSecond = [&](double& dMaxUs) {
        double dUs = 0;
        for (size_t i = 0; i < kSecond; i += kChunk) {
            const auto start = std::chrono::steady_clock::now();
            view.AppendRecords(records.data() + i, static_cast<int>(kChunk));
            view.ShowNewest();
            view.CloseIdle(records[i + kChunk - 1].sinceStart - kLagNs);
            QCoreApplication::processEvents();
            const double dChunkUs =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
            dMaxUs = std::max(dMaxUs, dChunkUs);
            dUs += dChunkUs;
        }
        return dUs;
    };
    // Into the steady state: the table at its bound.
    double dMaxUs = 0;
    for (int i = 0; i < 2; ++i) {
        nextSecond();
        feedSecond(dMaxUs);
    }
    auto frames = [&] {
        return view.GetModel()->GetCounts(1).nFrames + view.GetModel()->GetCounts(2).nFrames;
    };
    const uint64_t nFramesBefore = frames();
    dMaxUs = 0;
    double dTotalUs = 0;
    int64_t nSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        nextSecond();
        state.ResumeTiming();
        dTotalUs += feedSecond(dMaxUs);
        ++nSeconds;
    }
    const uint64_t nFrames = frames() - nFramesBefore;
    const double dSeconds = static_cast<double>(nSeconds);
    state.counters["us_per_chunk"] = dTotalUs / (dSeconds * (kSecond / kChunk));
    state.counters["max_chunk_us"] = dMaxUs;
    state.counters["core_pct"] = dTotalUs / dSeconds / 1e6 * 100;
    state.counters["frames_per_s"] = static_cast<double>(nFrames) / dSeconds;
    state.SetItemsProcessed(nSeconds * static_cast<int64_t>(kSecond));
}

void BM_FramesLayoutDemo(benchmark::State& state) {
    Run(state, MakeFastModbusDemoRecords(kSecond), 10'000);
}
BENCHMARK(BM_FramesLayoutDemo)
    ->ArgName("modbus")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_FramesLayoutBulk(benchmark::State& state) {
    Run(state, BulkSecond(), 10'000);
}
BENCHMARK(BM_FramesLayoutBulk)
    ->ArgName("modbus")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
