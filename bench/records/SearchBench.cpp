// Searching a capture of 1,024,000 records, both ports' traffic interleaved
// as on a bus: a find and a jump to the next line event must each take at
// most 50 ms however far they have to go. The sequence sits at the very end
// (or nowhere), so the whole run is walked; the traffic is full of partial
// matches, which costs a naive search the most.
#include "records/RecordSearch.h"
#include "records/ValueCodes.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRecords = 1'024'000;
const std::vector<uint8_t> kSequence = {0x01, 0x03, 0x00, 0x10, 0x00, 0x02};

// Requests of port 1 and answers of port 2, each starting like the sequence
// but never completing it, one byte of each port in turn.
std::vector<ComRecord> BusTraffic(bool bMatchAtEnd) {
    std::vector<ComRecord> records(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        ComRecord& record = records[static_cast<size_t>(i)];
        record.port = static_cast<uint8_t>(1 + i % 2);
        record.value = kSequence[static_cast<size_t>(i / 2 % 5)];
        record.index = i;
    }
    if (bMatchAtEnd) {
        for (size_t j = 0; j < kSequence.size(); ++j)
            records[kRecords - 2 * kSequence.size() + 2 * j].value = kSequence[j];
    }
    return records;
}

void BM_FindSequence(benchmark::State& state) {
    const bool bForward = state.range(0) != 0;
    const int nPort = static_cast<int>(state.range(1));
    const std::vector<ComRecord> records = BusTraffic(bForward);
    for (auto _ : state) {
        std::vector<int> match =
            FindSequence(records, kSequence, nPort, bForward ? 0 : kRecords - 1, bForward);
        if (match.empty() == bForward) {
            state.SkipWithError("the search did not find what the capture holds");
            break;
        }
        benchmark::DoNotOptimize(match);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
// Forwards to a match at the end, backwards through everything to none;
// either port, and one port.
BENCHMARK(BM_FindSequence)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"forward", "port"})
    ->Unit(benchmark::kMillisecond);

void BM_FindLineEvent(benchmark::State& state) {
    std::vector<ComRecord> records = BusTraffic(false);
    records.back().value = VALUE_FRAMING;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindLineEvent(records, 0, true));
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FindLineEvent)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
