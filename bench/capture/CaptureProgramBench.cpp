// CPU per megabyte of a capture at 2 x 1.2 MB/s on pseudo-terminals:
// (a) vomar-capture as its own process, (b) the capture controller without a
// view in this process, with the same headless host. The writers run in a
// child either way, so the CPU counted is the capture's own.
// Run: build/bench/vomar_bench_capture_program [seconds]
#include "bench/serial/BenchPty.h"
#include "capture/CHeadlessHost.h"
#include "core/CCaptureControl.h"
#include "settings/CSettings.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr double kRate = 1.2e6; // bytes per second and port

// A settings file naming both terminals, with a buffer for the whole run.
std::string WriteSettings(const SPty* ptys, uint64_t nPerPort) {
    const std::string strIni = "/tmp/vomar-bench-capture.ini";
    std::ofstream(strIni) << "[Geraete]\nCOM1=" << ptys[0].strSlave << "\nCOM2=" << ptys[1].strSlave
                          << "\n[SchnittstellenParameter]\nBaudRate=115200\n"
                          << "[PufferParameter]\nMaxPuffer=" << 2 * nPerPort + 100000 << "\n";
    return strIni;
}

// User and system seconds of a running child, from /proc.
double ChildCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string strStat((std::istreambuf_iterator<char>(in)), {});
    const size_t nClose = strStat.rfind(')');
    if (nClose == std::string::npos)
        return 0;
    // Fields after the name: state is field 3; utime and stime are 14, 15.
    std::istringstream fields(strStat.substr(nClose + 2));
    std::string strField;
    double dTicks = 0;
    for (int nField = 3; nField <= 15 && fields >> strField; ++nField) {
        if (nField >= 14)
            dTicks += std::stod(strField);
    }
    return dTicks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void Report(const char* pWhat, double dCpu, uint64_t nBytes) {
    const double dMb = static_cast<double>(nBytes) / 1e6;
    std::printf("%-44s %8.3f s CPU  %7.1f MB  %7.2f ms CPU/MB\n", pWhat, dCpu, dMb,
                1000.0 * dCpu / dMb);
}

void BenchProgram(double dSeconds) {
    SPty ptys[2];
    if (!ptys[0].Create() || !ptys[1].Create())
        return;
    const auto nPerPort = static_cast<uint64_t>(kRate * dSeconds);
    const std::string strIni = WriteSettings(ptys, nPerPort);
    const char* pBin = std::getenv("VOMAR_BIN_DIR");
    std::string strExe = std::string(pBin ? pBin : VOMAR_DEFAULT_BIN_DIR) + "/vomar-capture";
    const std::string strOut = "/tmp/vomar-bench-capture";
    // It ends by itself a while after the writers, then writes its files.
    const std::string strDuration = std::to_string(dSeconds + 2.0);
    std::vector<std::string> args{strExe,      "--settings", strIni, "--duration",
                                  strDuration, "--out",      strOut};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror("vomar-capture");
        return;
    }
    // Its ports are open once it has started; a moment later the traffic.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const double dBefore = ChildCpuSeconds(pid);
    const pid_t writers = StartWriters(ptys, nPerPort, kRate);
    ::waitpid(writers, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double dCaptured = ChildCpuSeconds(pid);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double dTotal =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    Report("vomar-capture, during the capture", dCaptured - dBefore, 2 * nPerPort);
    Report("vomar-capture, writing .BIN and .TXT", dTotal - dCaptured, 2 * nPerPort);
    std::printf("  exit status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::remove((strOut + ".BIN").c_str());
    std::remove((strOut + ".TXT").c_str());
}

void BenchController(double dSeconds) {
    SPty ptys[2];
    if (!ptys[0].Create() || !ptys[1].Create())
        return;
    const auto nPerPort = static_cast<uint64_t>(kRate * dSeconds);
    auto pSettings = std::make_unique<CSettings>(WriteSettings(ptys, nPerPort));
    pSettings->Load();
    SetSerialDeviceMap(pSettings->m_devices);
    CHeadlessHost host;
    CCaptureControl capture(host);
    host.SetCapture(&capture);
    capture.OnCreateCapture(std::move(pSettings));
    capture.UpdateCaptureState();
    if (!capture.ArePortsOpen())
        return;
    const double dBefore = CpuSeconds();
    const pid_t writers = StartWriters(ptys, nPerPort, kRate);
    // Every record in, or (should some be lost) the writers long done.
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int>(dSeconds * 1000) + 5000);
    host.Run(
        [&] {
            return capture.GetCount() >= static_cast<int>(2 * nPerPort) ||
                   std::chrono::steady_clock::now() > end;
        },
        20);
    const double dAfter = CpuSeconds();
    ::waitpid(writers, nullptr, 0);
    Report("capture controller without a view", dAfter - dBefore, 2 * nPerPort);
    std::printf("  %d records\n", capture.GetCount());
    capture.OnClose();
}

} // namespace

int main(int argc, char** argv) {
    const double dSeconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    std::printf("2 ports x %.1f MB/s for %.1f s on pseudo-terminals\n", kRate / 1e6, dSeconds);
    BenchProgram(dSeconds);
    BenchController(dSeconds);
    return 0;
}
