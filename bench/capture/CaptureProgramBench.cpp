// CPU per megabyte of whole captures at 2 x 1.2 MB/s on pseudo-terminals:
// the capture controller without a view in a process of its own, plain and
// logging every record to a file, and vomar-capture with --out, with --log
// into a file and with --pcapng (its frames). Each run is a child process,
// so the CPU counted is the capture's own (the writers run in a child of
// that child). Records that never reached the capture, its log or its
// packets, are counted as lost.
//
// Run: build/bench/vomar_bench_capture_program [seconds] [repeats] [--before DIR]
//
// With --before, DIR holds another build's vomar_bench_capture_program and
// vomar-capture (copied from its bench/ and bin/); each run is made with it
// and with this build in turn, so both see the same machine, and the table
// shows them side by side.
#include "bench/serial/BenchPty.h"
#include "capture/CHeadlessHost.h"
#include "core/CCaptureControl.h"
#include "settings/CSettings.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr double kRate = 1.2e6; // bytes per second and port

const char* const kCases[] = {"controller", "controller-log", "capture-out", "capture-log",
                              "capture-pcapng"};
const char* const kCaseTitles[] = {
    "controller, default",        "controller, logging every record", "vomar-capture --out",
    "vomar-capture --log > file", "vomar-capture --pcapng file",
};

std::string TempPath(const std::string& strName) {
    return "/tmp/vomar-bench-" + std::to_string(::getpid()) + "-" + strName;
}

// A settings file naming both terminals, with a buffer for the whole run;
// with a log file, every full buffer (and the rest at the end) is logged.
std::string WriteSettings(const SPty* ptys, uint64_t nPerPort, const std::string& strLog) {
    const std::string strIni = TempPath("capture.ini");
    std::ofstream ini(strIni);
    ini << "[Geraete]\nCOM1=" << ptys[0].strSlave << "\nCOM2=" << ptys[1].strSlave
        << "\n[SchnittstellenParameter]\nBaudRate=115200\n";
    if (strLog.empty())
        ini << "[PufferParameter]\nMaxPuffer=" << 2 * nPerPort + 100000 << "\n";
    else
        ini << "[AutoLogging]\nOnBufferOverflow=1\nLoggingEnable=1\nFileName=" << strLog << "\n";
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

double UsageSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Lines of a file, counted in large reads.
int64_t CountLines(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::vector<char> block(1 << 20);
    int64_t llLines = 0;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        llLines += std::count(block.data(), block.data() + in.gcount(), '\n');
    }
    return llLines;
}

struct SResult {
    double dCpu = 0;
    int64_t llLost = 0;
};

// The bytes of a pcapng file's packets: the Enhanced Packet Blocks'
// captured lengths.
int64_t PcapngPacketBytes(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    int64_t llBytes = 0;
    uint32_t header[5];
    while (in.read(reinterpret_cast<char*>(header), 8) && header[1] >= 12) {
        std::vector<char> body(header[1] - 8);
        if (!in.read(body.data(), static_cast<std::streamsize>(body.size())))
            break;
        if (header[0] == 6 && body.size() >= 16) {
            std::memcpy(&header[2], body.data() + 12, 4);
            llBytes += header[2];
        }
    }
    return llBytes;
}

// vomar-capture on both terminals with --out, --log or --pcapng; its CPU
// from the writers' start to its end, which includes writing the files or
// the rest of the log.
SResult RunProgram(double dSeconds, const std::string& strMode) {
    const bool bLog = strMode == "log";
    SPty ptys[2];
    if (!ptys[0].Create() || !ptys[1].Create())
        return {};
    const auto nPerPort = static_cast<uint64_t>(kRate * dSeconds);
    const std::string strIni = WriteSettings(ptys, nPerPort, {});
    const char* pBin = std::getenv("VOMAR_BIN_DIR");
    std::string strExe = std::string(pBin ? pBin : VOMAR_DEFAULT_BIN_DIR) + "/vomar-capture";
    const std::string strOut = TempPath("capture");
    const std::string strLog = TempPath("capture.log");
    const std::string strPcapng = TempPath("capture.pcapng");
    // It ends by itself a while after the writers.
    const std::string strDuration = std::to_string(dSeconds + 2.0);
    std::vector<std::string> args{strExe, "--settings", strIni, "--duration", strDuration};
    if (bLog)
        args.push_back("--log");
    else if (strMode == "pcapng")
        args.insert(args.end(), {"--pcapng", strPcapng});
    else
        args.insert(args.end(), {"--out", strOut});
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (bLog)
        posix_spawn_file_actions_addopen(&actions, 1, strLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    pid_t pid = 0;
    const int nSpawn = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawn != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[0], std::strerror(nSpawn));
        return {};
    }
    // Its ports are open once it has started; a moment later the traffic.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const double dBefore = ChildCpuSeconds(pid);
    const pid_t writers = StartWriters(ptys, nPerPort, kRate);
    ::waitpid(writers, nullptr, 0);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    SResult result;
    result.dCpu = UsageSeconds(usage) - dBefore;
    int64_t llGot = 0;
    if (bLog) {
        llGot = CountLines(strLog);
    } else if (strMode == "pcapng") {
        llGot = PcapngPacketBytes(strPcapng);
    } else {
        std::ifstream bin(strOut + ".BIN", std::ios::binary | std::ios::ate);
        llGot = static_cast<int64_t>(bin.tellg()) / static_cast<int64_t>(kComRecordSize);
    }
    result.llLost = static_cast<int64_t>(2 * nPerPort) - llGot;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "vomar-capture ended with status %d\n", status);
    std::remove(strIni.c_str());
    std::remove(strLog.c_str());
    std::remove(strPcapng.c_str());
    std::remove((strOut + ".BIN").c_str());
    std::remove((strOut + ".TXT").c_str());
    return result;
}

// The controller in this process; with logging, the CPU counts until the
// log writer has written every record handed to it.
SResult RunController(double dSeconds, bool bLog) {
    SPty ptys[2];
    if (!ptys[0].Create() || !ptys[1].Create())
        return {};
    const auto nPerPort = static_cast<uint64_t>(kRate * dSeconds);
    const std::string strLog = bLog ? TempPath("controller.log") : std::string();
    const std::string strIni = WriteSettings(ptys, nPerPort, strLog);
    auto pSettings = std::make_unique<CSettings>(strIni);
    pSettings->Load();
    SetSerialDeviceMap(pSettings->m_devices);
    CHeadlessHost host;
    CCaptureControl capture(host);
    host.SetCapture(&capture);
    capture.OnCreateCapture(std::move(pSettings));
    capture.UpdateCaptureState();
    if (!capture.ArePortsOpen())
        return {};
    const double dBefore = CpuSeconds();
    const pid_t writers = StartWriters(ptys, nPerPort, kRate);
    // Every record in, or (should some be lost, or the buffers swap while
    // logging) the writers done a while ago.
    bool bWritersDone = false;
    std::chrono::steady_clock::time_point doneAt;
    host.Run(
        [&] {
            if (!bWritersDone && ::waitpid(writers, nullptr, WNOHANG) == writers) {
                bWritersDone = true;
                doneAt = std::chrono::steady_clock::now();
            }
            return (!bLog && capture.GetCount() >= static_cast<int>(2 * nPerPort)) ||
                   (bWritersDone &&
                    std::chrono::steady_clock::now() > doneAt + std::chrono::milliseconds(500));
        },
        20);
    if (!bWritersDone)
        ::waitpid(writers, nullptr, 0);
    const int nCount = capture.GetCount();
    capture.OnClose();
    SResult result;
    result.dCpu = CpuSeconds() - dBefore;
    const int64_t llGot = bLog ? CountLines(strLog) : nCount;
    result.llLost = static_cast<int64_t>(2 * nPerPort) - llGot;
    std::remove(strIni.c_str());
    if (bLog)
        std::remove(strLog.c_str());
    return result;
}

// One run in a child process: this program, or the one in strDir.
bool RunChild(const std::string& strSelf, const std::string& strCase, double dSeconds,
              SResult& result) {
    std::vector<std::string> args{strSelf, "--case", strCase, std::to_string(dSeconds)};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int nSpawn = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string strOut;
    char chunk[256];
    for (ssize_t n; nSpawn == 0 && (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        strOut.append(chunk, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    if (nSpawn != 0)
        return false;
    ::waitpid(pid, nullptr, 0);
    long long llLost = 0;
    if (std::sscanf(strOut.c_str(), "RESULT %lf %lld", &result.dCpu, &llLost) != 2)
        return false;
    result.llLost = llLost;
    return true;
}

std::string Figures(std::vector<double> values) {
    if (values.empty())
        return "-";
    std::sort(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.3f / %.3f / %.3f", values.front(),
                  values[values.size() / 2], values.back());
    return text;
}

std::string Lost(const std::vector<int64_t>& lost) {
    std::string strText;
    for (const int64_t ll : lost)
        strText += (strText.empty() ? "" : ",") + std::to_string(ll);
    return strText.empty() ? "-" : strText;
}

std::string SelfPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--case") == 0) {
        const std::string strCase = argv[2];
        const double dSeconds = std::atof(argv[3]);
        SResult result;
        if (strCase == "controller" || strCase == "controller-log")
            result = RunController(dSeconds, strCase == "controller-log");
        else
            result = RunProgram(dSeconds, strCase.substr(std::strlen("capture-")));
        std::printf("RESULT %.4f %lld\n", result.dCpu, static_cast<long long>(result.llLost));
        return 0;
    }
    double dSeconds = 4.0;
    int nRepeats = 3;
    std::string strBefore;
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--before") == 0 && i + 1 < argc)
            strBefore = argv[++i];
        else
            plain.push_back(argv[i]);
    }
    if (!plain.empty())
        dSeconds = std::atof(plain[0].c_str());
    if (plain.size() > 1)
        nRepeats = std::max(1, std::atoi(plain[1].c_str()));
    const double dMb = 2 * kRate * dSeconds / 1e6;
    std::printf("2 ports x %.1f MB/s for %.1f s on pseudo-terminals (%.1f MB a run), %d runs "
                "each; CPU-s per MB min / median / max, and records lost per run\n",
                kRate / 1e6, dSeconds, dMb, nRepeats);

    struct SBuild {
        std::string strName;
        std::string strSelf;
        std::string strBinDir; // empty: this build's own
    };
    std::vector<SBuild> builds;
    if (!strBefore.empty())
        builds.push_back({"before", strBefore + "/vomar_bench_capture_program", strBefore});
    builds.push_back({strBefore.empty() ? "this build" : "after", SelfPath(), {}});
    const char* pOwnBin = std::getenv("VOMAR_BIN_DIR");
    const std::string strOwnBin = pOwnBin ? pOwnBin : VOMAR_DEFAULT_BIN_DIR;

    for (size_t nCase = 0; nCase < std::size(kCases); ++nCase) {
        std::vector<std::vector<double>> cpu(builds.size());
        std::vector<std::vector<int64_t>> lost(builds.size());
        for (int nRun = 0; nRun < nRepeats; ++nRun) {
            for (size_t b = 0; b < builds.size(); ++b) {
                ::setenv("VOMAR_BIN_DIR",
                         (builds[b].strBinDir.empty() ? strOwnBin : builds[b].strBinDir).c_str(),
                         1);
                SResult result;
                if (!RunChild(builds[b].strSelf, kCases[nCase], dSeconds, result)) {
                    std::fprintf(stderr, "%s: the %s run failed\n", builds[b].strName.c_str(),
                                 kCases[nCase]);
                    continue;
                }
                cpu[b].push_back(result.dCpu / dMb);
                lost[b].push_back(result.llLost);
            }
        }
        for (size_t b = 0; b < builds.size(); ++b)
            std::printf("%-34s %-10s %s   lost %s\n", kCaseTitles[nCase], builds[b].strName.c_str(),
                        Figures(cpu[b]).c_str(), Lost(lost[b]).c_str());
        std::fflush(stdout);
    }
    return 0;
}
