#include "platform/CSerialDeviceMap.h"
#include "serial/CRefreshThread.h"
#include "serial/CWorkerThread.h"
#include "serial/ComReaderThread.h"
#include "tests/serial/DeviceMapFixture.h"
#include "tests/serial/FakeWorkerOwner.h"
#include "tests/serial/PtyLink.h"

#include "records/ValueCodes.h"

#include <asm/termbits.h>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <sys/ioctl.h>
#include <thread>
#include <time.h>

using namespace std::chrono_literals;

namespace {

// A body that takes a while, to see whether a delete waits for it.
class CSlowWorker : public CWorkerThread {
  public:
    explicit CSlowWorker(std::atomic<int>* pFinished, bool bThrow = false)
        : m_pFinished(pFinished), m_bThrow(bThrow) {}
    ~CSlowWorker() override { StopAndWait(); }

  protected:
    void Run() override {
        std::this_thread::sleep_for(30ms);
        m_pFinished->fetch_add(1);
        if (m_bThrow) {
            throw std::runtime_error("ends the body");
        }
    }

  private:
    std::atomic<int>* m_pFinished;
    bool m_bThrow;
};

std::string Pattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) & 0xFF);
    }
    return s;
}

// The threads of this process.
std::set<pid_t> Tasks() {
    std::set<pid_t> tasks;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') {
                tasks.insert(static_cast<pid_t>(std::atoi(entry->d_name)));
            }
        }
        ::closedir(dir);
    }
    return tasks;
}

// The one thread that appeared since before, or 0.
pid_t NewTask(const std::set<pid_t>& before) {
    for (int k = 0; k < 1000; ++k) {
        std::set<pid_t> added;
        for (const pid_t tid : Tasks()) {
            if (!before.count(tid)) {
                added.insert(tid);
            }
        }
        if (added.size() == 1) {
            return *added.begin();
        }
        std::this_thread::sleep_for(1ms);
    }
    return 0;
}

// Whether a descriptor of this process still refers to the device file.
bool HoldsDevice(const std::string& strPath) {
    DIR* dir = ::opendir("/proc/self/fd");
    bool bHeld = false;
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
        char target[256] = {};
        const std::string strFd = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t n = ::readlink(strFd.c_str(), target, sizeof target - 1);
        const std::string strTarget(target, n > 0 ? static_cast<size_t>(n) : 0);
        // A removed device file reads as "<path> (deleted)".
        if (strTarget == strPath || strTarget == strPath + " (deleted)") {
            bHeld = true;
        }
    }
    if (dir) {
        ::closedir(dir);
    }
    return bHeld;
}

// Processor time a thread of this process has used so far: the kernel's
// per-thread CPU clock, named by the thread id as the clock ABI has it
// (what pthread_getcpuclockid returns for a thread one holds a handle of).
std::chrono::nanoseconds ThreadCpuTime(pid_t tid) {
    const auto clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 2u | 4u);
    timespec ts{};
    if (::clock_gettime(clock, &ts) != 0) {
        return std::chrono::hours(1); // gone or unreadable: no idle proven
    }
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// What a thread uses of the processor over a while of wall time.
std::chrono::nanoseconds CpuUsedOver(pid_t tid, std::chrono::milliseconds wall) {
    const auto before = ThreadCpuTime(tid);
    std::this_thread::sleep_for(wall);
    return ThreadCpuTime(tid) - before;
}

} // namespace

TEST(WorkerThread, DeleteRightAfterStartWaitsForTheBody) {
    for (bool bThrow : {false, true}) {
        std::atomic<int> finished{0};
        auto worker = std::make_unique<CSlowWorker>(&finished, bThrow);
        EXPECT_TRUE(worker->IsDone());
        ASSERT_TRUE(worker->Start(THREAD_PRIORITY_HIGHEST));
        EXPECT_FALSE(worker->IsDone()) << "counts as running from Start on";
        EXPECT_FALSE(worker->Start(THREAD_PRIORITY_NORMAL)) << "one body per object";
        worker.reset();
        EXPECT_EQ(finished.load(), 1);
    }
    std::atomic<int> finished{0};
    {
        CSlowWorker worker(&finished);
        ASSERT_TRUE(worker.Start(THREAD_PRIORITY_LOWEST));
        worker.SetPriority(THREAD_PRIORITY_BELOW_NORMAL);
        EXPECT_EQ(worker.GetPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    }
    EXPECT_EQ(finished.load(), 1);
    CSlowWorker neverStarted(&finished); // deleting without Start returns at once
}

using ReaderThreadTest = DeviceMapFixture;

TEST_F(ReaderThreadTest, PostsBytesInOrderWithOneTimestampPerWakeUp) {
    CFakeWorkerOwner owner;
    ComReaderThread reader(&owner);
    ASSERT_TRUE(reader.Start(THREAD_PRIORITY_HIGHEST));
    ASSERT_TRUE(reader.OpenPort(3, "115200,N,8,1", true, false)) << reader.GetLastError();
    EXPECT_TRUE(reader.IsActive());

    ASSERT_TRUE(Pty(3).Write("12345"));
    ASSERT_TRUE(owner.WaitForItems(5));
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(Pty(3).Write(std::string("\xff\0"
                                         "AB",
                                         4)));
    ASSERT_TRUE(owner.WaitForItems(9));

    const auto items = owner.Items();
    ASSERT_EQ(items.size(), 9u);
    const int expected[] = {'1', '2', '3', '4', '5', 0xFF, 0, 'A', 'B'};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].value, expected[i]) << i;
        EXPECT_EQ(items[i].port, 3);
    }
    // Every post is one wake-up: its items share a timestamp; later
    // wake-ups are later.
    int64_t previous = 0;
    for (const auto& burst : owner.Bursts()) {
        ASSERT_FALSE(burst.empty());
        for (const auto& item : burst) {
            EXPECT_EQ(item.timestamp, burst.front().timestamp);
        }
        EXPECT_GT(burst.front().timestamp, previous);
        previous = burst.front().timestamp;
    }
    EXPECT_LT(items[4].timestamp, items[5].timestamp) << "the pause gave a second wake-up";
}

TEST_F(ReaderThreadTest, TwoPortsAtOnceLoseNothing) {
    CFakeWorkerOwner owner;
    ComReaderThread first(&owner), second(&owner);
    ASSERT_TRUE(first.Start(THREAD_PRIORITY_HIGHEST));
    ASSERT_TRUE(second.Start(THREAD_PRIORITY_HIGHEST));
    ASSERT_TRUE(first.OpenPort(3, "921600,N,8,1", true, true));
    ASSERT_TRUE(second.OpenPort(12, "921600,N,8,1", true, true));
    const size_t n = 200000;
    const std::string a = Pattern(n, 1), b = Pattern(n, 2);
    std::thread writerA([&] { EXPECT_TRUE(Pty(3).Write(a)); });
    std::thread writerB([&] { EXPECT_TRUE(Pty(12).Write(b)); });
    writerA.join();
    writerB.join();
    ASSERT_TRUE(owner.WaitForItems(2 * n));
    std::string gotA, gotB;
    for (const auto& item : owner.Items()) {
        ASSERT_LT(item.value, 256);
        (item.port == 3 ? gotA : gotB).push_back(static_cast<char>(item.value));
    }
    EXPECT_TRUE(gotA == a) << "port 3 in order, complete";
    EXPECT_TRUE(gotB == b) << "port 12 in order, complete";
}

TEST_F(ReaderThreadTest, CloseWakesABlockedReaderAndDeleteReturns) {
    CFakeWorkerOwner owner;
    auto reader = std::make_unique<ComReaderThread>(&owner);
    ASSERT_TRUE(reader->Start(THREAD_PRIORITY_HIGHEST));
    ASSERT_TRUE(reader->OpenPort(3, "9600,N,8,1", false, false));
    std::this_thread::sleep_for(20ms); // let it block in the wait
    reader->ClosePort();
    EXPECT_FALSE(reader->IsActive());
    // Closed means closed: the device is free for another opener.
    ComPort other;
    EXPECT_TRUE(other.Open("COM3:9600,N,8,1"));
    other.Close();
    // Reopen and read again, then delete while blocked.
    ASSERT_TRUE(reader->OpenPort(3, "9600,N,8,1", false, false));
    ASSERT_TRUE(Pty(3).Write("x"));
    ASSERT_TRUE(owner.WaitForItems(1));
    reader.reset();
    EXPECT_EQ(owner.Items().size(), 1u);
}

TEST_F(ReaderThreadTest, FailedOpenOrVanishedDeviceLeavesAnIdleReader) {
    CFakeWorkerOwner owner;
    ComReaderThread reader(&owner);
    const std::set<pid_t> before = Tasks();
    ASSERT_TRUE(reader.Start(THREAD_PRIORITY_HIGHEST));
    const pid_t tid = NewTask(before);
    ASSERT_NE(tid, 0) << "the reader's thread";
    // A spinning reader would use about all of the wall time; an idle one
    // next to nothing (a reopen attempt a second costs microseconds).
    const auto kWall = 1200ms;
    const auto kIdle = 60ms;

    EXPECT_FALSE(reader.OpenPort(4, "9600,N,8,1", true, true));
    EXPECT_EQ(reader.GetLastError(), static_cast<uint32_t>(ENOENT));
    EXPECT_FALSE(reader.IsActive());
    EXPECT_FALSE(reader.OpenPort(12, "9600,Q,8,1", true, true));
    EXPECT_LT(CpuUsedOver(tid, kWall), kIdle) << "idle after a failed open";

    ASSERT_TRUE(reader.OpenPort(12, "9600,N,8,1", true, true));
    ASSERT_TRUE(Pty(12).Write("ab"));
    ASSERT_TRUE(owner.WaitForItems(2));
    Pty(12).CloseMaster();
    ASSERT_TRUE(owner.WaitForItems(3)) << "the vanishing is handed on";
    EXPECT_LT(CpuUsedOver(tid, kWall), kIdle) << "idle while its device is gone";
    const auto items = owner.Items();
    ASSERT_EQ(items.size(), 3u) << "one I/O-error item per vanishing";
    EXPECT_EQ(items[2].value, VALUE_IO_ERROR);
    EXPECT_EQ(items[2].port, 12);
    EXPECT_GE(items[2].timestamp, items[1].timestamp);
}

namespace {

// Port 5 of the device map names a pseudo-terminal's link.
class ReaderReopenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/vomar-reopen-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_strDir = dir;
        m_strIni = m_strDir + "/VOMAR.INI";
        m_pLink = std::make_unique<CPtyLink>(m_strDir + "/ttyV1");
        std::ofstream(m_strIni) << "[Geraete]\nCOM5=" << m_pLink->Path() << "\n";
        SetSerialDeviceMapFile(m_strIni);
        ASSERT_TRUE(m_pLink->Plug());
    }
    void TearDown() override {
        SetSerialDeviceMapFile("");
        m_pLink.reset();
        std::remove(m_strIni.c_str());
        ::rmdir(m_strDir.c_str());
    }
    // Writes until the reader takes it: what arrives before the reopen is
    // purged by it.
    bool WriteUntilRead(CFakeWorkerOwner& owner, size_t nItems) {
        for (int k = 0; k < 50; ++k) {
            if (!m_pLink->Pty().Write("b")) {
                return false;
            }
            if (owner.WaitForItems(nItems, 200ms)) {
                return true;
            }
        }
        return false;
    }

    std::string m_strDir, m_strIni;
    std::unique_ptr<CPtyLink> m_pLink;
};

} // namespace

TEST_F(ReaderReopenTest, ComesBackWithItsSettingsWhenItsPathAppearsAgain) {
    CFakeWorkerOwner owner;
    ComReaderThread reader(&owner);
    ASSERT_TRUE(reader.Start(THREAD_PRIORITY_HIGHEST));
    ASSERT_TRUE(reader.OpenPort(5, "57600,N,8,2", true, true)) << reader.GetLastError();
    ASSERT_TRUE(m_pLink->Pty().Write("a"));
    ASSERT_TRUE(owner.WaitForItems(1));

    const std::string strOld = m_pLink->Pty().SlavePath();
    m_pLink->Unplug();
    ASSERT_TRUE(owner.WaitForItems(2));
    // The old device is let go at once, not at the first look for its
    // return a second later, so its name is free for that return.
    for (int k = 0; k < 30 && HoldsDevice(strOld); ++k) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(HoldsDevice(strOld)) << strOld;
    ASSERT_TRUE(m_pLink->Plug());
    ASSERT_TRUE(WriteUntilRead(owner, 3)) << "reopened within a few seconds";
    EXPECT_TRUE(reader.IsActive());
    EXPECT_EQ(reader.GetDevicePath(), m_pLink->Path());
    termios2 tio{};
    ASSERT_EQ(::ioctl(m_pLink->Pty().SlaveKeep(), TCGETS2, &tio), 0);
    EXPECT_EQ(LineParamsFromTermios(tio).nBaud, 57600u) << "with its settings";
    EXPECT_EQ(LineParamsFromTermios(tio).nStopBits, 2);

    auto items = owner.Items();
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0].value, 'a');
    EXPECT_EQ(items[1].value, VALUE_IO_ERROR);
    for (size_t i = 2; i < items.size(); ++i) {
        EXPECT_EQ(items[i].value, 'b') << i;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].port, 5) << i;
        if (i > 0) {
            EXPECT_GE(items[i].timestamp, items[i - 1].timestamp) << i;
        }
    }

    // Gone again, and closed while gone: a closed port stays closed when
    // the device comes back.
    const size_t nBefore = items.size();
    m_pLink->Unplug();
    ASSERT_TRUE(owner.WaitForItems(nBefore + 1));
    EXPECT_EQ(owner.Items().back().value, VALUE_IO_ERROR);
    reader.ClosePort();
    ASSERT_TRUE(m_pLink->Plug());
    std::this_thread::sleep_for(std::chrono::milliseconds(ComReaderThread::kReopenIntervalMs * 2));
    EXPECT_FALSE(reader.IsActive());
    ComPort other;
    EXPECT_TRUE(other.Open("COM5:9600,N,8,1")) << "the device is free: " << other.GetLastError();
    EXPECT_EQ(owner.Items().size(), nBefore + 1);
}

TEST(RefreshThread, FeedsChunksOfAtMost2049AndIdlesBetweenHandOvers) {
    CFakeWorkerOwner owner;
    CRefreshThread refresh(&owner);
    {
        // Created while the owner holds the display lock, as at start-up.
        std::lock_guard lock(owner.GetDisplayLock());
        ASSERT_TRUE(refresh.Start(THREAD_PRIORITY_BELOW_NORMAL));
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(owner.Shown().empty()) << "nothing before the first hand-over";

    auto handOver = [&](int first, int last) {
        // The owner's side: never wait for the lock; retry like the timer.
        while (!owner.GetDisplayLock().try_lock()) {
            std::this_thread::yield();
        }
        refresh.Resume();
        refresh.SetRange(first, last);
        owner.GetDisplayLock().unlock();
    };
    handOver(0, 5000);
    ASSERT_TRUE(owner.WaitForShown(3));
    EXPECT_EQ(owner.Shown(),
              (std::vector<std::pair<int, int>>{{0, 2048}, {2049, 4097}, {4098, 5000}}));
    // Every hand-over made while the thread idles is carried out, also in
    // quick succession.
    for (int k = 0; k < 200; ++k) {
        handOver(6000 + k, 6000 + k);
        ASSERT_TRUE(owner.WaitForShown(4 + static_cast<size_t>(k)));
    }
    const auto shown = owner.Shown();
    ASSERT_EQ(shown.size(), 203u);
    EXPECT_EQ(shown.back(), std::make_pair(6199, 6199));
    handOver(10, 9); // an empty range sends nothing
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(owner.Shown().size(), 203u);
}

TEST(RefreshThread, EndsCleanlyWhenItsOwnerGoes) {
    CFakeWorkerOwner owner;
    auto refresh = std::make_unique<CRefreshThread>(&owner);
    ASSERT_TRUE(refresh->Start(THREAD_PRIORITY_BELOW_NORMAL));
    refresh.reset(); // idle: wakes and ends
    refresh = std::make_unique<CRefreshThread>(&owner);
    ASSERT_TRUE(refresh->Start(THREAD_PRIORITY_BELOW_NORMAL));
    owner.GetDisplayLock().lock();
    refresh->SetRange(0, 100);
    refresh->Resume();
    refresh.reset(); // waiting for the lock: gives up and ends
    owner.GetDisplayLock().unlock();
    EXPECT_TRUE(owner.Shown().empty());
}
