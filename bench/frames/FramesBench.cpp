// Frame building and Modbus RTU reading over a quarter second of a capture
// at 2 x 1.2 MB/s: what the frames add to each stored record. A record is
// a byte, so nanoseconds per record are milliseconds of CPU per megabyte,
// the unit of the capture benchmark (bench/capture), against which the
// frames may add at most a tenth.
//
// demo: the simulator's Modbus dialogue squeezed to 1.2 MB/s (a character
//   every 833 ns, the slave thinking 8 to 30 us, 20 us between polls), with
//   the gap set to 10 us so the frames are the dialogue's 5 to 11 bytes:
//   the most frames, and so the most work per record;
// bulk: both ports sending without a pause, one byte each in turn, as the
//   simulator's bulk mode does: 4096-byte frames, each CRC checked.
#include "frames/CFrameStream.h"
#include "tests/support/ModbusDemoRecords.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int64_t kCharNs = 1'000'000'000 / 1'200'000;
constexpr size_t kRecords = 600'000; // 2 x 1.2 MB/s for 0.25 s

const std::vector<ComRecord>& DemoRecords() {
    static const std::vector<ComRecord> records = MakeFastModbusDemoRecords(kRecords);
    return records;
}

const std::vector<ComRecord>& BulkRecords() {
    static const std::vector<ComRecord> records = [] {
        std::vector<ComRecord> bulk(kRecords);
        for (size_t i = 0; i < kRecords; ++i) {
            bulk[i].port = static_cast<uint8_t>(1 + i % 2);
            bulk[i].value = static_cast<int16_t>((i / 2 + 17 * (1 + i % 2)) % 251);
            bulk[i].sinceStart = static_cast<int64_t>(i / 2) * kCharNs;
        }
        return bulk;
    }();
    return records;
}

void Run(benchmark::State& state, const std::vector<ComRecord>& records) {
    FrameOptions options;
    options.llGapNs = 10'000;
    options.eProtocol = state.range(0) != 0 ? EFrameProtocol::ModbusRtu : EFrameProtocol::None;
    CFrameStream stream(options);
    size_t nFrames = 0;
    for (auto _ : state) {
        stream.Reset();
        // Stored records reach the frames in the chunks the view takes.
        for (size_t i = 0; i < records.size(); i += 512)
            stream.Add(std::span(records).subspan(i, std::min<size_t>(512, records.size() - i)));
        stream.Flush();
        nFrames = stream.GetCount();
        benchmark::DoNotOptimize(stream.GetFrame(nFrames - 1));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
    state.counters["frames"] = static_cast<double>(nFrames);
    state.counters["ns_per_record"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(records.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FramesDemo(benchmark::State& state) {
    Run(state, DemoRecords());
}
void BM_FramesBulk(benchmark::State& state) {
    Run(state, BulkRecords());
}

} // namespace

BENCHMARK(BM_FramesDemo)->Arg(1)->Arg(0)->ArgName("modbus")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramesBulk)->Arg(1)->Arg(0)->ArgName("modbus")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
