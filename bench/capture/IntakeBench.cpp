// The reader intake under a flood: two pseudo-terminals at full speed and at
// 2 x 1.2 MB/s into the capture controller with the headless host, whose
// view counts every record handed to it. Each run is a process of its own,
// so its peak memory is its own; the writers are a child of it, so the CPU
// counted is the capture's. Runs with the intake's wait bound at 0 (a full
// intake loses bursts at once, behind overflow records) and at its default
// (the readers wait for room: backpressure), and at the old 4 Mi limit.
// Run: build/bench/vomar_bench_intake [seconds-paced [MiB-per-port-at-full-speed]]
#include "bench/serial/BenchPty.h"
#include "capture/CHeadlessHost.h"
#include "core/CCaptureControl.h"
#include "core/CReaderIntake.h"
#include "records/ValueCodes.h"
#include "settings/CSettings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kPacedRate = 1.2e6; // bytes per second and port

// The headless host with a view that counts what it is given, per port:
// bytes and overflow records.
class CCountingHost : public CHeadlessHost {
  public:
    void AppendRecords(const ComRecord* pRecords, int nCount) override {
        for (int i = 0; i < nCount; ++i) {
            const ComRecord& record = pRecords[i];
            const int p = record.port == 2 ? 1 : 0;
            if (record.value == VALUE_RX_OVERFLOW)
                ++m_llMarks[p];
            else
                ++m_llBytes[p];
        }
    }
    int64_t m_llBytes[2] = {};
    int64_t m_llMarks[2] = {};
};

struct SRun {
    const char* pName;
    size_t nLimit;
    std::chrono::milliseconds wait;
};

void RunOne(const SRun& run, double dRate, uint64_t nPerPort) {
    SPty ptys[2];
    if (!ptys[0].Create() || !ptys[1].Create())
        return;
    const std::string strIni = "/tmp/vomar-bench-intake-" + std::to_string(::getpid()) + ".ini";
    std::ofstream(strIni) << "[Geraete]\nCOM1=" << ptys[0].strSlave << "\nCOM2=" << ptys[1].strSlave
                          << "\n[SchnittstellenParameter]\nBaudRate=115200\n";
    auto pSettings = std::make_unique<CSettings>(strIni);
    pSettings->Load();
    // The demo's refresh: every record reaches the view within 100 ms.
    pSettings->m_nDataDisplay = 0;
    pSettings->m_nRefreshMs = 100;
    pSettings->m_nRefreshChars = 200;
    SetSerialDeviceMap(pSettings->m_devices);
    CCountingHost host;
    CCaptureControl capture(host);
    host.SetCapture(&capture);
    capture.OnCreateCapture(std::move(pSettings));
    capture.SetIntakeLimits(run.nLimit, run.wait);
    capture.UpdateCaptureState();
    if (!capture.ArePortsOpen())
        return;
    const double dCpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const pid_t writers = StartWriters(ptys, nPerPort, dRate);
    bool bWritten = false;
    double dWall = 0;
    const auto accounted = [&] {
        int64_t llAll = 0;
        for (int p = 0; p < 2; ++p)
            llAll += host.m_llBytes[p] + capture.GetRecordsLost(p + 1);
        return llAll >= static_cast<int64_t>(2 * nPerPort);
    };
    host.Run(
        [&] {
            if (!bWritten && ::waitpid(writers, nullptr, WNOHANG) == writers) {
                bWritten = true;
                dWall =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            if (bWritten)
                capture.ForceRefresh();
            return (bWritten && accounted()) ||
                   std::chrono::steady_clock::now() - start > std::chrono::seconds(120);
        },
        20);
    const double dCpu = CpuSeconds() - dCpuBefore;
    if (!bWritten) {
        ::kill(writers, SIGKILL);
        ::waitpid(writers, nullptr, 0);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double dMb = 2.0 * static_cast<double>(nPerPort) / 1e6;
    const int64_t llKept = host.m_llBytes[0] + host.m_llBytes[1];
    const int64_t llLost = capture.GetRecordsLost(1) + capture.GetRecordsLost(2);
    std::printf("%-28s %-9s %6.2f s %7.3f CPU-s/MB  peak %5ld MiB  kept %9lld  lost %9lld  "
                "overflow records %lld\n",
                run.pName, dRate > 0 ? "2x1.2MB/s" : "full", dWall, dCpu / dMb,
                usage.ru_maxrss / 1024, static_cast<long long>(llKept),
                static_cast<long long>(llLost),
                static_cast<long long>(host.m_llMarks[0] + host.m_llMarks[1]));
    std::fflush(stdout);
    capture.OnClose();
    std::remove(strIni.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const double dSeconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    const double dFullMiB = argc > 2 ? std::atof(argv[2]) : 32.0;
    const SRun runs[] = {
        {"overflow at once, 1 Mi", CReaderIntake::kLimit, std::chrono::milliseconds(0)},
        {"overflow at once, 4 Mi (old)", 4 * CReaderIntake::kLimit, std::chrono::milliseconds(0)},
        {"backpressure (default)", CReaderIntake::kLimit, CReaderIntake::kWait},
    };
    std::printf("2 ports on pseudo-terminals: %.0f MiB each at full speed, %.1f s at 1.2 MB/s "
                "each\n",
                dFullMiB, dSeconds);
    for (const double dRate : {0.0, kPacedRate}) {
        const auto nPerPort =
            static_cast<uint64_t>(dRate > 0 ? dRate * dSeconds : dFullMiB * 1024 * 1024);
        for (const SRun& run : runs) {
            // The child must not print the parent's buffered lines again.
            std::fflush(stdout);
            const pid_t pid = ::fork();
            if (pid == 0) {
                RunOne(run, dRate, nPerPort);
                std::_Exit(0);
            }
            ::waitpid(pid, nullptr, 0);
        }
    }
    return 0;
}
