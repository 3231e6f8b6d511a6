// Export for Wireshark of a full capture buffer of 1,024,000 records, the
// largest the buffer dialog allows: the Modbus demo at 115200 baud, cut into
// frames, read as Modbus RTU and written as a pcapng file in the temporary
// directory (the page cache takes it, as it does for a user's export).
#include "core/FrameExport.h"
#include "tests/support/ModbusDemoRecords.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kFullBuffer = 1000 * 1024;

void BM_ExportFullBuffer(benchmark::State& state) {
    ModbusDemoTiming timing;
    timing.llCharNs = 10'000'000'000 / 115200;
    timing.llCycleNs = 5'000'000;
    // At most 19 records a cycle: more cycles than fill the buffer, cut to
    // it.
    std::vector<ComRecord> records =
        MakeModbusDemoRecords(static_cast<int>(kFullBuffer / 15), timing).records;
    if (records.size() < kFullBuffer)
        state.SkipWithError("the demo gave fewer records than a full buffer");
    records.resize(kFullBuffer);
    const FrameOptions options{.llGapNs = kFixedGapNs, .eProtocol = EFrameProtocol::ModbusRtu};
    const std::vector<SPcapngPort> ports = FrameExportPorts(records, {115200, 'N', 8, 1});
    const std::string strPath = (std::filesystem::temp_directory_path() /
                                 ("vomar-bench-export-" + std::to_string(::getpid()) + ".pcapng"))
                                    .string();
    uint64_t nPackets = 0;
    for (auto _ : state) {
        CCaptureFileError error;
        if (!ExportFramesFile(strPath, records, options, "vomar bench", ports, 1700000000000000,
                              nPackets, error))
            state.SkipWithError("the file could not be written");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
    state.counters["frames"] = static_cast<double>(nPackets);
    std::filesystem::remove(strPath);
}
BENCHMARK(BM_ExportFullBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
