// vomar-linesim: two simulated serial lines on pseudo-terminals, for trying
// the monitor without hardware and for its tests and benchmarks.
#include "platform/StdDescriptors.h"
#include "res/Version.h"
#include "tools/linesim/CLineScript.h"
#include "tools/linesim/CPtyPort.h"
#include "tools/linesim/DemoDialogue.h"
#include "tools/linesim/LinePattern.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace {

// Set by the signal handler, read by both bulk threads: an atomic that
// needs no lock is safe in a handler and between threads.
std::atomic<bool> g_bStop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnSignal(int) {
    g_bStop = true;
}

const char kUsage[] =
    "usage: vomar-linesim [options] demo [--cycles N] [--baud B]\n"
    "       vomar-linesim [options] script [FILE|-]\n"
    "       vomar-linesim [options] bulk --bytes N [--rate BYTES_PER_SECOND]\n"
    "options:\n"
    "  --port1 PATH, --port2 PATH  publish the device ends under these paths (symbolic links)\n"
    "  --wait-open                 start the traffic once a monitor has opened both ports\n"
    "  --linger MS                 stay this long after the traffic (default 200)\n"
    "  --help, --version           show this text, or the version, and end\n"
    "modes:\n"
    "  demo    a master on port 1 polls a slave on port 2 (Modbus RTU, read holding\n"
    "          registers, CRC-16) at the given baud rate; --cycles 0 runs until stopped\n"
    "  script  steps '<port> <delay-ms> <data>', data as \"text\" with C escapes or hex bytes\n"
    "  bulk    N bytes per port, full speed or at the given rate; byte i of port p is\n"
    "          (i + 17*p) mod 251\n"
    "The device paths are printed as 'port<n> <device> [<link>]'. Stops on SIGINT/SIGTERM.\n";

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Sleeps until the monotonic time t; false when stopped.
bool SleepUntil(int64_t t) {
    timespec ts{static_cast<time_t>(t / 1'000'000'000), static_cast<long>(t % 1'000'000'000)};
    while (!g_bStop) {
        const int r = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
        if (r == 0) {
            return true;
        }
        if (r != EINTR) {
            return false;
        }
    }
    return false;
}

// Sends a frame character by character at the line's pace, from time t on;
// returns the time the last character has gone out.
int64_t SendPaced(CPtyPort& port, const std::vector<uint8_t>& frame, int64_t t, int64_t charNs) {
    for (uint8_t b : frame) {
        if (!SleepUntil(t)) {
            break;
        }
        port.Write(&b, 1, true);
        t += charNs;
    }
    return t;
}

int RunDemo(CPtyPort* ports, long cycles, long baud) {
    // Start bit, 8 data bits, stop bit.
    const int64_t charNs = 10 * 1'000'000'000LL / baud;
    CDemoDialogue dialogue;
    int64_t t = NowNs();
    for (long n = 0; (cycles == 0 || n < cycles) && !g_bStop; ++n) {
        const DemoCycle cycle = dialogue.Next();
        t = SendPaced(ports[0], cycle.request, t, charNs);
        // The slave thinks for a while before it answers.
        t += static_cast<int64_t>(cycle.nThinkMs) * 1'000'000;
        t = SendPaced(ports[1], cycle.answer, t, charNs);
        t += 250'000'000; // poll cycle
        if (!SleepUntil(t)) {
            break;
        }
    }
    return 0;
}

int RunScript(CPtyPort* ports, const std::string& file) {
    CLineScript script;
    std::string error;
    bool ok;
    if (file.empty() || file == "-") {
        ok = script.Parse(std::cin, error);
    } else {
        std::ifstream in(file);
        if (!in) {
            std::fprintf(stderr, "vomar-linesim: %s: %s\n", file.c_str(), std::strerror(errno));
            return 1;
        }
        ok = script.Parse(in, error);
    }
    if (!ok) {
        std::fprintf(stderr, "vomar-linesim: %s\n", error.c_str());
        return 1;
    }
    int64_t t = NowNs();
    for (const auto& step : script.Steps()) {
        t += static_cast<int64_t>(step.dDelayMs * 1e6);
        if (!SleepUntil(t)) {
            break;
        }
        ports[step.nPort - 1].Write(step.bytes.data(), step.bytes.size(), true);
    }
    return 0;
}

void BulkOne(CPtyPort& port, int nPort, uint64_t total, double rate) {
    std::vector<uint8_t> chunk;
    uint64_t sent = 0;
    const int64_t start = NowNs();
    while (sent < total && !g_bStop) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(total - sent, 4096));
        if (rate > 0) {
            // Pace in 1 ms slices: what is due by now goes out.
            const int64_t now = NowNs();
            const uint64_t due = static_cast<uint64_t>((now - start) * rate / 1e9) + 1;
            if (due <= sent) {
                SleepUntil(now + 1'000'000);
                continue;
            }
            n = static_cast<size_t>(std::min<uint64_t>(n, due - sent));
        }
        chunk.resize(n);
        for (size_t i = 0; i < n; ++i) {
            chunk[i] = LinePatternByte(nPort, sent + i);
        }
        if (!port.Write(chunk.data(), n)) {
            break;
        }
        sent += n;
    }
}

int RunBulk(CPtyPort* ports, uint64_t total, double rate) {
    std::thread second(BulkOne, std::ref(ports[1]), 2, total, rate);
    BulkOne(ports[0], 1, total, rate);
    second.join();
    return 0;
}

bool ReadNumber(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0 && value >= 0;
}

// The command line.
struct SOptions {
    std::string links[2];
    bool bWaitOpen = false;
    double dLingerMs = 200;
    double dCycles = 0;
    double dBaud = 9600;
    double dBytes = -1;
    double dRate = 0;
    std::string strMode;
    std::string strFile;
};

// Fills options from the command line; -1 when the simulator is to run,
// otherwise the exit code (the usage has been printed).
int ReadOptions(int argc, char** argv, SOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        double* pNumber = nullptr;
        if (arg == "--port1" || arg == "--port2") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s", kUsage);
                return 2;
            }
            options.links[arg == "--port1" ? 0 : 1] = argv[++i];
        } else if (arg == "--wait-open") {
            options.bWaitOpen = true;
        } else if (arg == "--linger") {
            pNumber = &options.dLingerMs;
        } else if (arg == "--cycles") {
            pNumber = &options.dCycles;
        } else if (arg == "--baud") {
            pNumber = &options.dBaud;
        } else if (arg == "--bytes") {
            pNumber = &options.dBytes;
        } else if (arg == "--rate") {
            pNumber = &options.dRate;
        } else if (arg == "-h" || arg == "--help") {
            std::printf("%s", kUsage);
            return 0;
        } else if (arg == "--version") {
            std::printf("vomar-linesim %s\n", kVomarVersion);
            return 0;
        } else if (options.strMode.empty() && (arg == "demo" || arg == "script" || arg == "bulk")) {
            options.strMode = arg;
        } else if (options.strMode == "script" && options.strFile.empty()) {
            options.strFile = arg;
        } else {
            std::fprintf(stderr, "vomar-linesim: unknown argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        if (pNumber != nullptr) {
            if (i + 1 >= argc || !ReadNumber(argv[i + 1], *pNumber)) {
                std::fprintf(stderr, "vomar-linesim: %s needs a number\n%s", arg.c_str(), kUsage);
                return 2;
            }
            ++i;
        }
    }
    const std::string& mode = options.strMode;
    if (mode.empty() || (mode == "bulk" && options.dBytes < 0) ||
        (mode == "demo" && options.dBaud < 50)) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    return -1;
}

void CatchSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

// Creates both lines and prints where they are; false when one failed.
bool CreatePorts(CPtyPort* ports, const SOptions& options) {
    for (int p = 0; p < 2; ++p) {
        const std::string& link = options.links[p];
        ports[p].SetStopFlag(&g_bStop);
        std::string error;
        if (!ports[p].Create(link, error)) {
            std::fprintf(stderr, "vomar-linesim: port %d: %s\n", p + 1, error.c_str());
            return false;
        }
        std::printf("port%d %s%s%s\n", p + 1, ports[p].DevicePath().c_str(),
                    link.empty() ? "" : " ", link.c_str());
    }
    std::fflush(stdout);
    return true;
}

// Until a monitor has opened both lines, or the simulator is stopped.
void WaitForMonitor(CPtyPort* ports) {
    while (!g_bStop && !(ports[0].WasOpenedByMonitor() && ports[1].WasOpenedByMonitor())) {
        SleepUntil(NowNs() + 10'000'000);
    }
}

int RunMode(CPtyPort* ports, const SOptions& options) {
    if (options.strMode == "demo") {
        return RunDemo(ports, static_cast<long>(options.dCycles), static_cast<long>(options.dBaud));
    }
    if (options.strMode == "script") {
        return RunScript(ports, options.strFile);
    }
    return RunBulk(ports, static_cast<uint64_t>(options.dBytes), options.dRate);
}

// Lets the monitor take what is still on the lines before they go away (10
// s at most), then stays the linger time. The count unread is the line
// discipline's alone, and falls to 0 for a moment after each read while the
// pseudo-terminal still holds more: only the linger time in a row with
// nothing unread counts as taken, or a monitor that pauses between reads
// loses what the closing line discards.
void WaitUntilTaken(CPtyPort* ports, double dLingerMs) {
    const int64_t deadline = NowNs() + 10'000'000'000LL;
    const int64_t llLinger = static_cast<int64_t>(dLingerMs * 1e6);
    auto unread = [ports](int p) { return ports[p].WasOpenedByMonitor() && ports[p].Unread() > 0; };
    int64_t llTakenSince = NowNs();
    while (!g_bStop && NowNs() - llTakenSince < llLinger) {
        if (NowNs() < deadline && (unread(0) || unread(1))) {
            llTakenSince = NowNs();
        }
        SleepUntil(std::min(NowNs() + 5'000'000, llTakenSince + llLinger));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Its printed device paths must not go into a line it made.
    if (!OpenStandardDescriptors()) {
        return 1;
    }
    SOptions options;
    const int nExit = ReadOptions(argc, argv, options);
    if (nExit >= 0) {
        return nExit;
    }
    CatchSignals();
    CPtyPort ports[2];
    if (!CreatePorts(ports, options)) {
        return 1;
    }
    if (options.bWaitOpen) {
        WaitForMonitor(ports);
    }
    const int result = g_bStop ? 0 : RunMode(ports, options);
    WaitUntilTaken(ports, options.dLingerMs);
    return result;
}
