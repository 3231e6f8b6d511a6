// Serial readers against a minimal poll+read reader on pseudo-terminals:
// (a) throughput and CPU per MB of two ports, (b) write-to-timestamp latency.
// Run: build/bench/vomar_bench_serial [megabytes-per-port [parts]]
// parts: any of a, p (paced), b (latency), r (readers only, no floor);
// default "apb".
#include "bench/serial/BenchPty.h"
#include "serial/ComReaderThread.h"
#include "tools/linesim/LinePattern.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Counts what arrives and checks the pattern, as cheaply as the floor does:
// a burst comes from one reader, so its items are checked in one loop
// against one port's pattern, as the floor checks one read.
class CCountingOwner : public CWorkerOwner {
  public:
    int64_t GetTimeStamp() const override { return m_clock.GetTimeStamp(); }
    bool PostReceivedChars(std::vector<ReceivedChar>&& burst) override {
        if (burst.empty()) {
            return true;
        }
        const uint8_t port = burst.front().port;
        const int p = port == 1 ? 0 : 1;
        std::lock_guard lock(m_mutex);
        uint64_t n = m_llCount[p];
        uint64_t bad = 0;
        for (const ReceivedChar& item : burst) {
            bad += item.port != port || item.value != LinePatternByte(port, n) ? 1 : 0;
            ++n;
        }
        if (m_pStamps && p == 0) {
            for (const ReceivedChar& item : burst) {
                m_pStamps->push_back(item.timestamp);
            }
        }
        m_llCount[p] = n;
        m_llBad += bad;
        ++m_llPosts;
        // The waiting thread is woken only when what it waits for is there:
        // a wake-up per post would put its CPU time on the readers' bill,
        // which the floor does not pay.
        if (m_llCount[0] >= m_llTarget && m_llCount[1] >= m_llTarget) {
            m_cv.notify_all();
        }
        return true;
    }
    void SendShowRecords(int, int) override {}
    std::timed_mutex& GetDisplayLock() override { return m_display; }
    bool WaitFor(uint64_t perPort, int seconds) {
        std::unique_lock lock(m_mutex);
        m_llTarget = perPort;
        return m_cv.wait_for(lock, std::chrono::seconds(seconds),
                             [&] { return m_llCount[0] >= perPort && m_llCount[1] >= perPort; });
    }
    uint64_t Bad() {
        std::lock_guard lock(m_mutex);
        return m_llBad;
    }
    uint64_t Count(int p) {
        std::lock_guard lock(m_mutex);
        return m_llCount[p];
    }
    uint64_t Posts() {
        std::lock_guard lock(m_mutex);
        return m_llPosts;
    }
    std::vector<int64_t>* m_pStamps = nullptr;

  private:
    CTimeSource m_clock;
    std::timed_mutex m_display;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    uint64_t m_llCount[2] = {0, 0};
    uint64_t m_llBad = 0;
    uint64_t m_llPosts = 0;
    uint64_t m_llTarget = UINT64_MAX;
};

std::string g_strIni;

struct SResult {
    double dSeconds = 0, dCpu = 0;
    uint64_t nBytes = 0, nBad = 0, nWakeUps = 0;
    bool bComplete = false;
};

SResult RunReaders(uint64_t perPort, double rate) {
    SPty ptys[2];
    if (!ptys[0].Create() || !ptys[1].Create()) {
        return {};
    }
    MapPorts(g_strIni, ptys);
    CCountingOwner owner;
    SResult r;
    {
        ComReaderThread first(&owner), second(&owner);
        if (!StartReaders(first, second, "12000000,N,8,1")) {
            return {};
        }
        const double cpu0 = CpuSeconds();
        const int64_t t0 = NowNs();
        const pid_t writer = StartWriters(ptys, perPort, rate);
        r.bComplete = owner.WaitFor(perPort, 120);
        r.dSeconds = static_cast<double>(NowNs() - t0) / 1e9;
        r.dCpu = CpuSeconds() - cpu0;
        ::waitpid(writer, nullptr, 0);
    }
    r.nBytes = owner.Count(0) + owner.Count(1);
    r.nBad = owner.Bad();
    r.nWakeUps = owner.Posts();
    return r;
}

// The floor: one thread per port, poll and one large read per wake-up. The
// line is raw (cfmakeraw), or set as the readers set theirs (bMarked), with
// breaks and bad characters marked: the terminal layer then handles every
// character on its own and hands input over in other slices.
SResult RunFloor(uint64_t perPort, double rate, bool bMarked) {
    SPty ptys[2];
    if (!ptys[0].Create() || !ptys[1].Create()) {
        return {};
    }
    int fds[2];
    for (int p = 0; p < 2; ++p) {
        fds[p] = ::open(ptys[p].strSlave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        ::tcgetattr(fds[p], &tio);
        ::cfmakeraw(&tio);
        if (bMarked) {
            // What the port layer adds to a raw line (the pattern never
            // holds FF, so nothing is doubled).
            tio.c_iflag |= PARMRK | INPCK;
        }
        ::tcsetattr(fds[p], TCSANOW, &tio);
    }
    std::atomic<uint64_t> counts[2] = {0, 0};
    std::atomic<uint64_t> bad{0};
    std::atomic<uint64_t> wakeUps{0};
    auto reader = [&](int p) {
        std::vector<uint8_t> buf(65536);
        uint64_t n = 0;
        while (n < perPort) {
            pollfd pfd{fds[p], POLLIN, 0};
            if (::poll(&pfd, 1, 5000) <= 0) {
                break;
            }
            const ssize_t got = ::read(fds[p], buf.data(), buf.size());
            if (got <= 0) {
                continue;
            }
            for (ssize_t i = 0; i < got; ++i) {
                if (buf[static_cast<size_t>(i)] !=
                    LinePatternByte(p + 1, n + static_cast<uint64_t>(i))) {
                    ++bad;
                }
            }
            n += static_cast<uint64_t>(got);
            counts[p] = n;
            ++wakeUps;
        }
    };
    SResult r;
    const double cpu0 = CpuSeconds();
    const int64_t t0 = NowNs();
    const pid_t writer = StartWriters(ptys, perPort, rate);
    std::thread a(reader, 0), b(reader, 1);
    a.join();
    b.join();
    r.dSeconds = static_cast<double>(NowNs() - t0) / 1e9;
    r.dCpu = CpuSeconds() - cpu0;
    ::waitpid(writer, nullptr, 0);
    r.nBytes = counts[0] + counts[1];
    r.nBad = bad;
    r.nWakeUps = wakeUps;
    r.bComplete = counts[0] >= perPort && counts[1] >= perPort;
    ::close(fds[0]);
    ::close(fds[1]);
    return r;
}

void Print(const char* name, const SResult& r) {
    const double mb = static_cast<double>(r.nBytes) / 1e6;
    std::printf("  %-26s %8.1f MB/s  %7.4f CPU-s/MB  %5.1f%% CPU  %6.0f B/wake  %s, %llu bad\n",
                name, mb / r.dSeconds, r.dCpu / mb, 100.0 * r.dCpu / r.dSeconds,
                r.nWakeUps ? static_cast<double>(r.nBytes) / static_cast<double>(r.nWakeUps) : 0.0,
                r.bComplete ? "complete" : "INCOMPLETE", static_cast<unsigned long long>(r.nBad));
}

// Bytes paced before the measured ones, in both readers alike: the first
// tens of milliseconds of a fresh reader (first touch of its memory and the
// kernel's, an idle CPU) hold stalls of a few milliseconds each, and at one
// per cent of the samples a single one of them moves the 99th percentile.
// The figures are the steady state; the start is the same for every reader.
constexpr int64_t kWarmUpNs = 100'000'000;

// Latency: one byte every period on port 1, the write time against the
// timestamp the reader gave it.
std::vector<int64_t> LatencyReaders(int samples, int64_t periodNs) {
    const int warm = static_cast<int>(kWarmUpNs / periodNs);
    const int total = warm + samples;
    SPty ptys[2];
    if (!ptys[0].Create() || !ptys[1].Create()) {
        return {};
    }
    MapPorts(g_strIni, ptys);
    CCountingOwner owner;
    std::vector<int64_t> stamps, sent(static_cast<size_t>(total));
    stamps.reserve(static_cast<size_t>(total));
    owner.m_pStamps = &stamps;
    {
        ComReaderThread reader(&owner);
        reader.Start(THREAD_PRIORITY_HIGHEST);
        if (!reader.OpenPort(1, "12000000,N,8,1", true, true)) {
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int64_t t = NowNs();
        for (int i = 0; i < total; ++i) {
            t += periodNs;
            while (NowNs() < t) {
            }
            const uint8_t b = LinePatternByte(1, static_cast<uint64_t>(i));
            sent[static_cast<size_t>(i)] = NowNs();
            WriteAll(ptys[0].nMaster, &b, 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<int64_t> lat;
    for (size_t i = static_cast<size_t>(warm); i < std::min(stamps.size(), sent.size()); ++i) {
        lat.push_back(stamps[i] - sent[i]);
    }
    return lat;
}

std::vector<int64_t> LatencyFloor(int samples, int64_t periodNs) {
    const int warm = static_cast<int>(kWarmUpNs / periodNs);
    const int total = warm + samples;
    SPty pty;
    if (!pty.Create()) {
        return {};
    }
    const int fd = ::open(pty.strSlave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    std::vector<int64_t> stamps, sent(static_cast<size_t>(total));
    stamps.reserve(static_cast<size_t>(total));
    std::thread reader([&] {
        uint8_t buf[4096];
        while (static_cast<int>(stamps.size()) < total) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 2000) <= 0) {
                break;
            }
            const int64_t now = NowNs();
            const ssize_t got = ::read(fd, buf, sizeof buf);
            for (ssize_t i = 0; i < got; ++i) {
                stamps.push_back(now);
            }
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int64_t t = NowNs();
    for (int i = 0; i < total; ++i) {
        t += periodNs;
        while (NowNs() < t) {
        }
        const uint8_t b = 0x55;
        sent[static_cast<size_t>(i)] = NowNs();
        WriteAll(pty.nMaster, &b, 1);
    }
    reader.join();
    ::close(fd);
    std::vector<int64_t> lat;
    for (size_t i = static_cast<size_t>(warm); i < std::min(stamps.size(), sent.size()); ++i) {
        lat.push_back(stamps[i] - sent[i]);
    }
    return lat;
}

void PrintLatency(const char* name, std::vector<int64_t> lat, int samples) {
    if (lat.empty()) {
        std::printf("  %-26s no samples\n", name);
        return;
    }
    std::sort(lat.begin(), lat.end());
    auto at = [&](double q) {
        return static_cast<double>(
                   lat[static_cast<size_t>(q * static_cast<double>(lat.size() - 1))]) /
               1000.0;
    };
    std::printf("  %-26s p50 %7.1f us  p99 %7.1f us  max %8.1f us  (%zu of %d)\n", name, at(0.5),
                at(0.99), static_cast<double>(lat.back()) / 1000.0, lat.size(), samples);
}

} // namespace

int main(int argc, char** argv) {
    const double mbPerPort = argc > 1 ? std::atof(argv[1]) : 32;
    const uint64_t perPort = static_cast<uint64_t>(mbPerPort * 1e6);
    const std::string parts = argc > 2 ? argv[2] : "apb";
    const bool bFloor = parts.find('r') == std::string::npos;
    char dir[] = "/tmp/vomar-bench-XXXXXX";
    if (!::mkdtemp(dir)) {
        return 1;
    }
    g_strIni = std::string(dir) + "/VOMAR.INI";

    if (parts.find('a') != std::string::npos) {
        std::printf("(a) two ports, %.0f MB each, full speed\n", mbPerPort);
        Print("ComReaderThread x2", RunReaders(perPort, 0));
        if (bFloor) {
            Print("poll+read floor x2", RunFloor(perPort, 0, false));
            Print("floor x2, marked line", RunFloor(perPort, 0, true));
        }
    }
    if (parts.find('p') != std::string::npos) {
        std::printf("(a') two ports at 1.2 MB/s each (12 Mbaud), 3 s\n");
        Print("ComReaderThread x2", RunReaders(3'600'000, 1.2e6));
        if (bFloor) {
            Print("poll+read floor x2", RunFloor(3'600'000, 1.2e6, false));
            Print("floor x2, marked line", RunFloor(3'600'000, 1.2e6, true));
        }
    }
    for (const int64_t period : {100'000LL, 1'000'000LL}) {
        if (parts.find('b') == std::string::npos) {
            break;
        }
        const int samples = period == 100'000 ? 20000 : 3000;
        std::printf("(b) write-to-timestamp latency, one byte every %lld us\n",
                    static_cast<long long>(period / 1000));
        PrintLatency("ComReaderThread", LatencyReaders(samples, period), samples);
        if (bFloor) {
            PrintLatency("poll+read floor", LatencyFloor(samples, period), samples);
        }
    }
    SetSerialDeviceMapFile("");
    std::remove(g_strIni.c_str());
    ::rmdir(dir);
    return 0;
}
