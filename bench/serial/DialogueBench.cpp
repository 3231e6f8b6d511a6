// Cross-port order of a request/response dialogue under full CPU load: a
// master's request on port 1, then the slave's answer on port 2, one
// character per millisecond (about 9600 baud), while two busy processes keep
// both processors occupied. Counts the records that reach the capture out
// of the order in which they were sent, with the readers at what they take
// where the system allows it (real time) and at the fallback (nice -10),
// and at normal priority for comparison, all in one run.
//
// Two counts per run: "capture" is the order in which the readers hand the
// records over (the order the capture stores them in); "stamps" counts the
// records whose timestamp is earlier than one sent before them, which is
// delay before the reader took its timestamp: the kernel's delivery of the
// input and the reader's wake-up.
//
// Each setting runs the readers and then a poll+read floor at the same
// priority, unless the fourth argument is "r" (readers only).
//
// Run: build/bench/vomar_bench_dialogue [records [runs [request-length [r]]]]
#include "bench/serial/BenchPty.h"
#include "platform/ThreadPriority.h"
#include "serial/ComReaderThread.h"
#include "tools/linesim/LinePattern.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <time.h>
#include <vector>

namespace {

constexpr int64_t kCharNs = 1'000'000;

int g_nRequest = 8; // characters per request and per answer

// Where record idx of the dialogue goes: requests on port 1, answers on 2.
int PortOf(uint64_t idx) {
    return static_cast<int>((idx / static_cast<uint64_t>(g_nRequest)) % 2) + 1;
}

// The dialogue index of the n-th record of a port.
uint64_t IndexOf(int port, uint64_t n) {
    const uint64_t len = static_cast<uint64_t>(g_nRequest);
    return (n / len) * 2 * len + (port == 2 ? len : 0) + n % len;
}

void SleepUntil(int64_t t) {
    const timespec ts{static_cast<time_t>(t / 1'000'000'000), static_cast<long>(t % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// The line: a child process above everything else here, as a UART is not
// slowed by the load; it notes when it wrote each character.
pid_t StartDialogue(SPty* ptys, uint64_t total, int64_t t0, int64_t* pSent) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const sched_param param{50};
        ::sched_setscheduler(0, SCHED_FIFO, &param);
        for (uint64_t idx = 0; idx < total; ++idx) {
            const int port = PortOf(idx);
            const uint8_t b = LinePatternByte(port, idx);
            SleepUntil(t0 + static_cast<int64_t>(idx) * kCharNs);
            pSent[idx] = NowNs();
            WriteAll(ptys[port - 1].nMaster, &b, 1);
        }
        ::_exit(0);
    }
    return pid;
}

pid_t StartBusy() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::atomic<uint64_t> n{0};
        for (;;) {
            n.fetch_add(1, std::memory_order_relaxed);
        }
    }
    return pid;
}

struct SRecord {
    uint64_t idx;
    int64_t stamp;
    int64_t posted;
};

// Takes the readers' records in as the capture does: in the order they are
// handed over.
class CDialogueOwner : public CWorkerOwner {
  public:
    explicit CDialogueOwner(uint64_t total) { m_records.reserve(total); }
    int64_t GetTimeStamp() const override { return m_clock.GetTimeStamp(); }
    bool PostReceivedChars(std::vector<ReceivedChar>&& burst) override {
        const int64_t now = m_clock.GetTimeStamp();
        std::lock_guard lock(m_mutex);
        for (const ReceivedChar& item : burst) {
            const int p = item.port == 2 ? 1 : 0;
            m_records.push_back({IndexOf(item.port, m_llCount[p]++), item.timestamp, now});
        }
        if (m_records.size() >= m_records.capacity()) {
            m_cv.notify_all();
        }
        return true;
    }
    void SendShowRecords(int, int) override {}
    std::timed_mutex& GetDisplayLock() override { return m_display; }
    std::vector<SRecord> WaitForAll(int64_t timeoutNs) {
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::nanoseconds(timeoutNs),
                      [&] { return m_records.size() >= m_records.capacity(); });
        return m_records;
    }

  private:
    CTimeSource m_clock;
    std::timed_mutex m_display;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<SRecord> m_records;
    uint64_t m_llCount[2] = {0, 0};
};

enum class ESetting { Highest, Nice, Normal };

struct SOutcome {
    std::string strPriority;
    uint64_t nRecords = 0, nCapture = 0, nStamps = 0;
    int64_t nStampP99 = 0, nStampMax = 0, nPostMax = 0, nReaderMax = 0;
};

// Records after one sent later than themselves, in the given order.
template <class Key> uint64_t CountLate(const std::vector<SRecord>& records, Key key) {
    uint64_t nLate = 0;
    bool bAny = false;
    decltype(key(records.front())) top{};
    for (const SRecord& r : records) {
        if (bAny && key(r) < top) {
            ++nLate;
        }
        top = bAny ? std::max(top, key(r)) : key(r);
        bAny = true;
    }
    return nLate;
}

void Apply(ESetting setting, pid_t tid) {
    if (setting == ESetting::Highest) {
        return; // what the reader took itself
    }
    const sched_param param{};
    ::sched_setscheduler(tid, SCHED_OTHER, &param);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid),
                  setting == ESetting::Nice ? kHighestNice : 0);
}

// The floor: a plain poll and read per port on a raw line, at the same
// priority, handing over to the same owner. What it misorders is not the
// readers' doing.
class CFloorReaders {
  public:
    CFloorReaders(CWorkerOwner& owner, const SPty* ptys, ESetting setting) : m_owner(owner) {
        for (int p = 0; p < 2; ++p) {
            m_fds[p] = ::open(ptys[p].strSlave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            termios tio{};
            ::tcgetattr(m_fds[p], &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(m_fds[p], TCSANOW, &tio);
        }
        for (int p = 0; p < 2; ++p) {
            m_threads[p] = std::thread([this, p, setting] {
                const pid_t tid = CurrentThreadId();
                SetThreadPriorityLevel(tid, THREAD_PRIORITY_HIGHEST);
                Apply(setting, tid);
                m_tids[p] = tid;
                Read(p);
            });
        }
    }
    ~CFloorReaders() {
        m_bStop = true;
        for (int p = 0; p < 2; ++p) {
            m_threads[p].join();
            ::close(m_fds[p]);
        }
    }
    pid_t GetThreadId() const { return m_tids[0].load(); }

  private:
    void Read(int p) {
        uint8_t buf[4096];
        std::vector<ReceivedChar> burst;
        while (!m_bStop) {
            pollfd pfd{m_fds[p], POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0) {
                continue;
            }
            const int64_t stamp = m_owner.GetTimeStamp();
            const ssize_t got = ::read(m_fds[p], buf, sizeof buf);
            burst.clear();
            for (ssize_t i = 0; i < got; ++i) {
                burst.push_back(ReceivedChar{static_cast<uint8_t>(p + 1), buf[i], stamp});
            }
            m_owner.PostReceivedChars(std::move(burst));
        }
    }

    CWorkerOwner& m_owner;
    int m_fds[2] = {-1, -1};
    std::atomic<pid_t> m_tids[2] = {0, 0};
    std::atomic<bool> m_bStop{false};
    std::thread m_threads[2];
};

SOutcome RunDialogue(const std::string& strIni, ESetting setting, bool bFloor, uint64_t total) {
    SPty ptys[2];
    if (!ptys[0].Create() || !ptys[1].Create()) {
        return {};
    }
    MapPorts(strIni, ptys);
    // The line's send times, written by its process.
    std::vector<int64_t> sent(total);
    auto* pSent =
        static_cast<int64_t*>(::mmap(nullptr, total * sizeof(int64_t), PROT_READ | PROT_WRITE,
                                     MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (pSent == MAP_FAILED) {
        return {};
    }
    std::unique_ptr<int64_t, std::function<void(int64_t*)>> unmap(
        pSent, [total](int64_t* p) { ::munmap(p, total * sizeof(int64_t)); });
    CDialogueOwner owner(total);
    SOutcome out;
    std::vector<SRecord> records;
    auto play = [&](pid_t tid) {
        out.strPriority = FormatThreadPriority(QueryThreadPriority(tid));
        if (out.strPriority.empty()) {
            out.strPriority = "normal";
        }
        const int64_t t0 = NowNs() + 20'000'000;
        const pid_t line = StartDialogue(ptys, total, t0, pSent);
        records = owner.WaitForAll(static_cast<int64_t>(total) * kCharNs + 5'000'000'000);
        ::waitpid(line, nullptr, 0);
    };
    if (bFloor) {
        CFloorReaders floor(owner, ptys, setting);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        play(floor.GetThreadId());
    } else {
        ComReaderThread first(&owner), second(&owner);
        if (!StartReaders(first, second, "9600,N,8,1")) {
            return {};
        }
        // The readers have raised themselves by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Apply(setting, first.GetThreadId());
        Apply(setting, second.GetThreadId());
        play(first.GetThreadId());
    }
    std::copy(pSent, pSent + total, sent.begin());

    out.nRecords = records.size();
    out.nCapture = CountLate(records, [](const SRecord& r) { return r.idx; });
    std::vector<SRecord> bySent = records;
    std::sort(bySent.begin(), bySent.end(),
              [](const SRecord& a, const SRecord& b) { return a.idx < b.idx; });
    out.nStamps = CountLate(bySent, [](const SRecord& r) { return r.stamp; });
    std::vector<int64_t> delays;
    for (const SRecord& r : records) {
        delays.push_back(r.stamp - sent[r.idx]);
        out.nPostMax = std::max(out.nPostMax, r.posted - sent[r.idx]);
        out.nReaderMax = std::max(out.nReaderMax, r.posted - r.stamp);
    }
    std::sort(delays.begin(), delays.end());
    if (!delays.empty()) {
        out.nStampP99 = delays[(delays.size() - 1) * 99 / 100];
        out.nStampMax = delays.back();
    }
    return out;
}

void Print(const char* pWho, const SOutcome& o, uint64_t total) {
    std::printf("  %-8s %-14s out of order: capture %5llu, stamps %5llu of %llu%s;"
                "  stamp delay p99 %6.2f ms, max %6.2f ms;  hand-over max %6.2f ms, after the stamp"
                " %6.2f ms\n",
                pWho, o.strPriority.c_str(), static_cast<unsigned long long>(o.nCapture),
                static_cast<unsigned long long>(o.nStamps), static_cast<unsigned long long>(total),
                o.nRecords == total ? "" : " (INCOMPLETE)", static_cast<double>(o.nStampP99) / 1e6,
                static_cast<double>(o.nStampMax) / 1e6, static_cast<double>(o.nPostMax) / 1e6,
                static_cast<double>(o.nReaderMax) / 1e6);
}

} // namespace

int main(int argc, char** argv) {
    const uint64_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 8192;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 1;
    g_nRequest = argc > 3 ? std::max(1, std::atoi(argv[3])) : 8;
    const bool bFloor = argc <= 4 || std::string(argv[4]) != "r";
    char dir[] = "/tmp/vomar-bench-XXXXXX";
    if (total == 0 || !::mkdtemp(dir)) {
        return 1;
    }
    const std::string strIni = std::string(dir) + "/VOMAR.INI";
    std::printf("request/response dialogue, %d + %d characters at 1 ms each, %llu records,"
                " two busy processes\n",
                g_nRequest, g_nRequest, static_cast<unsigned long long>(total));
    const pid_t busy[2] = {StartBusy(), StartBusy()};
    for (int run = 0; run < runs; ++run) {
        for (const ESetting setting : {ESetting::Highest, ESetting::Nice, ESetting::Normal}) {
            Print("readers", RunDialogue(strIni, setting, false, total), total);
            if (bFloor) {
                Print("floor", RunDialogue(strIni, setting, true, total), total);
            }
        }
    }
    for (const pid_t pid : busy) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    SetSerialDeviceMapFile("");
    std::remove(strIni.c_str());
    ::rmdir(dir);
    return 0;
}
