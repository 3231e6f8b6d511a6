// Saving and loading a full capture buffer of 1,024,000 records, the largest
// the buffer dialog allows: each should take at most a second. The files go
// to the temporary directory; the page cache takes them, as it does for a
// user's save, and a final fsync is not part of a save.
#include "core/CaptureFile.h"
#include "core/RecordBuffer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kFullBuffer = 1000 * 1024;

// A mixed capture: both ports, all three display modes, hex, names and
// ASCII, so the text file is laid out as a real one would be.
std::vector<ComRecord> MixedCapture() {
    std::vector<ComRecord> records(kFullBuffer);
    for (size_t i = 0; i < records.size(); ++i) {
        ComRecord& r = records[i];
        r.value = static_cast<int16_t>(i % 7 == 0 ? 13 : 0x20 + i % 90);
        r.index = static_cast<int32_t>(i);
        r.displayMode = static_cast<uint8_t>(i / 1000 % 3);
        r.port = static_cast<uint8_t>(1 + i / 17 % 2);
        r.firstPort = 1;
        r.secondPort = 2;
        r.delta = 86805;
        r.sinceStart = static_cast<int64_t>(i) * 86805;
    }
    return records;
}

std::string BenchBase() {
    return (std::filesystem::temp_directory_path() /
            ("vomar-bench-capture-" + std::to_string(::getpid())))
        .string();
}

void BM_SaveCapture(benchmark::State& state) {
    const std::vector<ComRecord> records = MixedCapture();
    const std::string strBase = BenchBase();
    for (auto _ : state) {
        CCaptureFileError error;
        if (!WriteCaptureBinary(strBase + ".BIN", records, error) ||
            !WriteCaptureText(strBase + ".TXT", records, error))
            state.SkipWithError("the capture files could not be written");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
    std::filesystem::remove(strBase + ".BIN");
    std::filesystem::remove(strBase + ".TXT");
}
BENCHMARK(BM_SaveCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadCapture(benchmark::State& state) {
    const std::string strBase = BenchBase();
    CCaptureFileError error;
    if (!WriteCaptureBinary(strBase + ".BIN", MixedCapture(), error)) {
        state.SkipWithError("the capture file could not be written");
        return;
    }
    // Into a fresh buffer each time, as a load clears the capture first.
    for (auto _ : state) {
        state.PauseTiming();
        CRecordBuffer pBuffer = AllocateRecordBuffer(kFullBuffer);
        state.ResumeTiming();
        CCaptureReadResult result;
        if (!ReadCaptureBinary(strBase + ".BIN", std::span(pBuffer.get(), kFullBuffer), result,
                               error) ||
            result.nRecords != kFullBuffer)
            state.SkipWithError("the capture file could not be read");
        benchmark::DoNotOptimize(pBuffer.get());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFullBuffer));
    std::filesystem::remove(strBase + ".BIN");
}
BENCHMARK(BM_LoadCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
