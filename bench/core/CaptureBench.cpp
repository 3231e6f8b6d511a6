// Throughput of the capture core: records taken in per second with the
// trigger off and on (two 12 Mbaud lines bring 2.4 million records per
// second; intake should manage ten times that), and log lines written per
// second by the log writer (it should keep up with those 2.4 million).
#include "core/CCaptureControl.h"
#include "core/CLogWriterThread.h"
#include "core/LogFile.h"
#include "settings/CSettings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

// A window side that does nothing: only the controller's own work is timed.
class CQuietHost : public CCaptureHost {
  public:
    bool PostToUi(std::function<void()> task) override {
        m_tasks.push_back(std::move(task));
        return true;
    }
    void ShowMessage(int) override {}
    void ShowMessageText(const std::string&) override {}
    std::string LoadString(int) override { return {}; }
    void ClearView(bool) override {}
    void AppendRecords(const ComRecord*, int nCount) override { m_llShown += nCount; }
    void ScrollToEnd() override {}
    void UpdateStatusBar() override {}
    bool IsCommandChecked(int) override { return false; }
    void SetCommandChecked(int, bool) override {}
    void StartTimer(int) override {}
    void StopTimer() override {}

    void RunTasks() {
        std::vector<std::function<void()>> tasks;
        tasks.swap(m_tasks);
        for (auto& task : tasks)
            task();
    }

    std::vector<std::function<void()>> m_tasks;
    int64_t m_llShown = 0;
};

std::unique_ptr<CCaptureControl> MakeCapture(CQuietHost& host,
                                             const std::function<void(CSettings&)>& adjust) {
    auto pSettings = std::make_unique<CSettings>("/nonexistent/VOMAR-BENCH.INI");
    pSettings->Load();
    if (adjust)
        adjust(*pSettings);
    auto pCapture = std::make_unique<CCaptureControl>(host);
    pCapture->OnCreateCapture(std::move(pSettings));
    return pCapture;
}

std::vector<ReceivedChar> Traffic(int nFirstPort, int nSecondPort) {
    std::vector<ReceivedChar> items;
    int64_t t = 1000;
    for (int i = 0; i < 4096; ++i) {
        // Bursts of eight per port, as a reader's wake-up brings them.
        if (i % 8 == 0)
            t += 6667;
        const int nPort = (i / 8) % 2 == 0 ? nFirstPort : nSecondPort;
        items.push_back({static_cast<uint8_t>(nPort), (i * 37) % 256, t});
    }
    return items;
}

void RunIntake(benchmark::State& state, const std::function<void(CSettings&)>& adjust) {
    CQuietHost host;
    auto pCapture = MakeCapture(host, adjust);
    const std::vector<ReceivedChar> items = Traffic(1, 2);
    for (auto _ : state) {
        for (const ReceivedChar& item : items)
            pCapture->OnReceivedChar(item);
    }
    benchmark::DoNotOptimize(pCapture->GetCount());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
    pCapture->OnClose();
}

void BM_IntakeTriggerOff(benchmark::State& state) {
    RunIntake(state, {});
}
BENCHMARK(BM_IntakeTriggerOff);

// Capturing with a stop sequence that never matches: every record is stored
// and those of the trigger port also pass the stop window.
void BM_IntakeTriggerCapturing(benchmark::State& state) {
    RunIntake(state, [](CSettings& s) {
        s.m_bTriggerEnabled = 1;
        s.m_nTriggerPort = 1;
        s.m_strStartSeq = "";
        s.m_strStopSeq = "FFFEFDFC";
    });
}
BENCHMARK(BM_IntakeTriggerCapturing);

// Waiting for a start sequence that never comes: the trigger port feeds the
// start window, the other port is dropped.
void BM_IntakeTriggerWaiting(benchmark::State& state) {
    RunIntake(state, [](CSettings& s) {
        s.m_bTriggerEnabled = 1;
        s.m_nTriggerPort = 1;
        s.m_strStartSeq = "FFFEFDFC";
        s.m_strStopSeq = "0D0A";
    });
}
BENCHMARK(BM_IntakeTriggerWaiting);

// The whole way from the readers' post: bursts of 64 items handed over and
// taken in on the user-interface side.
void BM_IntakeFromReaderPosts(benchmark::State& state) {
    CQuietHost host;
    auto pCapture = MakeCapture(host, {});
    const std::vector<ReceivedChar> items = Traffic(1, 2);
    for (auto _ : state) {
        for (size_t i = 0; i < items.size(); i += 64) {
            pCapture->PostReceivedChars(
                std::vector<ReceivedChar>(items.begin() + static_cast<ptrdiff_t>(i),
                                          items.begin() + static_cast<ptrdiff_t>(i + 64)));
            host.RunTasks();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
    pCapture->OnClose();
}
BENCHMARK(BM_IntakeFromReaderPosts);

std::vector<ComRecord> LogRecords(int n) {
    std::vector<ComRecord> records(static_cast<size_t>(n));
    int64_t t = 0;
    for (int i = 0; i < n; ++i) {
        ComRecord& r = records[static_cast<size_t>(i)];
        t += 4167;
        r.value = static_cast<int16_t>(i % 23 == 0 ? 9010 : (i * 37) % 256);
        r.index = i;
        r.port = static_cast<uint8_t>(1 + i % 2);
        r.displayMode = static_cast<uint8_t>(i % 3);
        r.timeBase = static_cast<uint8_t>(i % 7);
        r.delta = 4167 * (i % 5);
        r.sinceStart = t;
    }
    return records;
}

// Lines formatted and gathered in blocks, without the file.
void BM_LogLinesFormatted(benchmark::State& state) {
    const std::vector<ComRecord> records = LogRecords(65535);
    std::atomic<bool> bStop{false};
    size_t nBytes = 0;
    for (auto _ : state) {
        WriteLogBlocks(records.data(), static_cast<int>(records.size()), 1'000'000'000, bStop,
                       [&](const std::string& strBlock) {
                           nBytes += strBlock.size();
                           return true;
                       });
    }
    benchmark::DoNotOptimize(nBytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_LogLinesFormatted)->Unit(benchmark::kMillisecond);

// The log writer thread appending full buffers to a real file.
void BM_LogWriterThread(benchmark::State& state) {
    const std::vector<ComRecord> records = LogRecords(65535);
    const std::string strFile = (std::filesystem::temp_directory_path() /
                                 ("vomar-bench-log-" + std::to_string(::getpid()) + ".txt"))
                                    .string();
    CLogWriterThread writer(1'000'000'000);
    writer.Start(THREAD_PRIORITY_NORMAL);
    for (auto _ : state) {
        writer.Enqueue(strFile, records.data(), static_cast<int>(records.size()), 1 << 30);
        writer.WaitUntilWritten();
        state.PauseTiming();
        std::filesystem::remove(strFile);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
    std::filesystem::remove(strFile);
}
BENCHMARK(BM_LogWriterThread)->Unit(benchmark::kMillisecond)->UseRealTime();

int64_t ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    long nSize = 0;
    long nResident = 0;
    in >> nSize >> nResident;
    return static_cast<int64_t>(nResident) * ::sysconf(_SC_PAGESIZE);
}

// Resident memory of two capture buffers of 10,000,000 records each (640 MB
// of address space): right after they are allocated, and after the first
// state.range(0) records were stored. Only filled records may cost memory.
void BM_BufferResidentMemory(benchmark::State& state) {
    constexpr int kBufferSize = 10'000'000;
    const int nFill = static_cast<int>(state.range(0));
    int64_t llAllocated = 0;
    int64_t llFilled = 0;
    for (auto _ : state) {
        CQuietHost host;
        const int64_t llBefore = ResidentBytes();
        auto pCapture = MakeCapture(host, [](CSettings& s) { s.m_nMaxBuffer = kBufferSize; });
        llAllocated = ResidentBytes() - llBefore;
        for (int i = 0; i < nFill; ++i)
            pCapture->OnReceivedChar({1, i & 0xFF, i});
        llFilled = ResidentBytes() - llBefore;
        benchmark::DoNotOptimize(pCapture->GetCount());
        pCapture->OnClose();
    }
    state.counters["records_each"] = kBufferSize;
    state.counters["resident_after_alloc_MB"] = static_cast<double>(llAllocated) / (1 << 20);
    state.counters["resident_after_fill_MB"] = static_cast<double>(llFilled) / (1 << 20);
}
BENCHMARK(BM_BufferResidentMemory)
    ->Arg(0)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
