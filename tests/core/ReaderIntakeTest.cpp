#include "FakeCaptureHost.h"
#include "core/CReaderIntake.h"
#include "records/ValueCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::vector<ReceivedChar> Burst(const std::string& strValues, uint8_t nPort = 1) {
    std::vector<ReceivedChar> burst;
    for (char c : strValues)
        burst.push_back({nPort, c, 0});
    return burst;
}

// The intake on a fake host whose pumping thread plays the user-interface
// thread; what is taken in lands in m_taken, one character per item and '#'
// for an overflow item.
class ReaderIntakeTest : public ::testing::Test {
  protected:
    void Make(size_t nLimit = CReaderIntake::kLimit,
              std::chrono::milliseconds wait = CReaderIntake::kWait) {
        m_pIntake = std::make_unique<CReaderIntake>(
            m_host, [this] { OnDrain(); }, nLimit, wait);
    }
    void OnDrain() {
        const size_t nBefore = m_items.size();
        m_pIntake->Drain([this](const ReceivedChar& item) {
            m_items.push_back(item);
            m_taken += item.value == VALUE_RX_OVERFLOW ? '#' : static_cast<char>(item.value);
            if (m_onItem)
                m_onItem(item);
        });
        m_nMostPerDrain = std::max(m_nMostPerDrain, m_items.size() - nBefore);
    }

    CFakeCaptureHost m_host;
    std::unique_ptr<CReaderIntake> m_pIntake;
    std::vector<ReceivedChar> m_items;
    std::string m_taken;
    std::function<void(const ReceivedChar&)> m_onItem;
    size_t m_nMostPerDrain = 0;
};

} // namespace

TEST_F(ReaderIntakeTest, ABurstBeyondTheLimitLeavesAnOverflowItemAtItsPlace) {
    // With no wait: each step posts a burst of that many items, or (0)
    // pumps; '+' and '-' tell whether a post was taken, letters name the
    // items that came ('#' an overflow item), and nLost counts the items
    // lost. Lost bursts in a row share one overflow item.
    const struct {
        size_t nLimit;
        std::vector<int> steps;
        std::string strResults;
        std::string strTaken;
        int nDrains;
        int64_t nLost;
    } cases[] = {
        {8, {3, 2, 3, 0}, "+++", "abcdefgh", 1, 0},
        // Once a burst is lost, the port's next ones are lost too, behind
        // the same overflow item, until items are taken in.
        {8, {3, 6, 1, 0}, "+--", "abc#", 1, 7},
        {8, {3, 6, 0, 1, 0}, "+-+", "abc#j", 2, 6},
        {8, {3, 6, 0, 5, 5, 0}, "+-+-", "abc#jklmn#", 2, 11},
        // An empty queue takes a burst of any size.
        {8, {9, 0, 8, 0}, "++", "abcdefghijklmnopq", 2, 0},
        // What was taken in no longer counts against the limit.
        {8, {8, 0, 8, 0}, "++", "abcdefghijklmnop", 2, 0},
        {8, {8, 0, 1, 8, 0}, "++-", "abcdefghi#", 2, 8},
        {8, {0}, "", "", 0, 0},
    };
    for (const auto& c : cases) {
        Make(c.nLimit, 0ms);
        m_taken.clear();
        std::string strResults;
        int nDrains = 0;
        char cNext = 'a';
        for (int n : c.steps) {
            if (n == 0) {
                nDrains += m_host.Pump();
                continue;
            }
            std::string strValues;
            for (int i = 0; i < n; ++i)
                strValues += cNext++;
            std::vector<ReceivedChar> burst = Burst(strValues);
            strResults += m_pIntake->Post(std::move(burst)) ? '+' : '-';
            // The reader keeps its burst either way.
            EXPECT_EQ(burst.size(), static_cast<size_t>(n));
        }
        EXPECT_EQ(strResults, c.strResults) << c.strTaken;
        EXPECT_EQ(m_taken, c.strTaken);
        EXPECT_EQ(nDrains, c.nDrains) << c.strTaken;
        EXPECT_EQ(m_pIntake->GetLost(1), c.nLost) << c.strTaken;
        EXPECT_EQ(m_pIntake->GetLost(2), 0) << c.strTaken;
    }
}

TEST_F(ReaderIntakeTest, TheLimitIsOneMebiItemsAndOneOverflowItemPerPort) {
    Make(CReaderIntake::kLimit, 0ms);
    EXPECT_TRUE(m_pIntake->Post(std::vector<ReceivedChar>(CReaderIntake::kLimit)));
    EXPECT_FALSE(m_pIntake->Post(Burst("ab")));
    EXPECT_FALSE(m_pIntake->Post(Burst("c")));
    EXPECT_FALSE(m_pIntake->Post(Burst("d", 2)));
    m_host.Pump();
    ASSERT_EQ(m_items.size(), CReaderIntake::kLimit + 2);
    EXPECT_EQ(m_taken.substr(m_taken.size() - 2), std::string("##"));
    EXPECT_EQ(m_items.back().port, 2);
    EXPECT_EQ(m_pIntake->GetLost(1), 3);
    EXPECT_EQ(m_pIntake->GetLost(2), 1);
    // A new run marks its first loss anew, and counts from zero.
    m_pIntake->BeginRun();
    EXPECT_EQ(m_pIntake->GetLost(1), 0);
    EXPECT_TRUE(m_pIntake->Post(std::vector<ReceivedChar>(CReaderIntake::kLimit)));
    EXPECT_FALSE(m_pIntake->Post(Burst("g", 2)));
    m_taken.clear();
    m_host.Pump();
    EXPECT_EQ(m_taken.back(), '#');

    // A device gone at the end of a lost burst is told all the same.
    m_pIntake->BeginRun();
    EXPECT_TRUE(m_pIntake->Post(std::vector<ReceivedChar>(CReaderIntake::kLimit)));
    std::vector<ReceivedChar> gone = Burst("h");
    gone.push_back({1, VALUE_IO_ERROR, 0});
    EXPECT_FALSE(m_pIntake->Post(std::move(gone)));
    m_items.clear();
    m_host.Pump();
    ASSERT_EQ(m_items.size(), CReaderIntake::kLimit + 2);
    EXPECT_EQ(m_items[CReaderIntake::kLimit].value, VALUE_RX_OVERFLOW);
    EXPECT_EQ(m_items.back().value, VALUE_IO_ERROR);
    EXPECT_EQ(m_pIntake->GetLost(1), 1);
}

// An item opens a message box whose loop posts and pumps: the nested drain
// goes on with the same queue, and a drop there ends the outer loop with the
// item it is at.
TEST_F(ReaderIntakeTest, ANestedLoopKeepsTheOrderAndADropEndsTheOuterLoop) {
    const struct {
        const char* pszName;
        std::function<void(CReaderIntake&, CFakeCaptureHost&)> box;
        std::string strTaken;
    } cases[] = {
        {"nested drain",
         [](CReaderIntake& intake, CFakeCaptureHost& host) {
             intake.Post(Burst("xy", 2));
             host.Pump();
         },
         "a!bcxy"},
        {"drop",
         [](CReaderIntake& intake, CFakeCaptureHost&) {
             intake.Post(Burst("x", 2));
             intake.Drop();
         },
         "a!"},
        {"drop, then a post pumped",
         [](CReaderIntake& intake, CFakeCaptureHost& host) {
             intake.Post(Burst("x", 2));
             intake.Drop();
             intake.Post(Burst("y", 2));
             host.Pump();
         },
         "a!y"},
    };
    for (const auto& c : cases) {
        Make();
        m_taken.clear();
        bool bInBox = false;
        m_onItem = [&](const ReceivedChar& item) {
            if (item.value != '!' || bInBox)
                return;
            bInBox = true;
            c.box(*m_pIntake, m_host);
            bInBox = false;
        };
        m_pIntake->Post(Burst("a!"));
        m_pIntake->Post(Burst("bc"));
        m_host.Pump();
        EXPECT_EQ(m_taken, c.strTaken) << c.pszName;
        // The queue is whole again afterwards.
        m_taken.clear();
        EXPECT_TRUE(m_pIntake->Post(Burst("z")));
        m_host.Pump();
        EXPECT_EQ(m_taken, "z") << c.pszName;
    }
}

TEST_F(ReaderIntakeTest, ClosedOrRefusedPostsAreLost) {
    Make();
    // The host refuses: the burst is lost, and the next post posts again.
    m_host.m_bRefusePosts = true;
    EXPECT_FALSE(m_pIntake->Post(Burst("ab")));
    m_host.m_bRefusePosts = false;
    EXPECT_EQ(m_host.Pump(), 0);
    EXPECT_TRUE(m_pIntake->Post(Burst("c")));
    EXPECT_EQ(m_host.Pump(), 1);
    EXPECT_EQ(m_taken, "c");

    // Closed: what waits is still taken in, nothing later is taken.
    EXPECT_TRUE(m_pIntake->Post(Burst("d")));
    m_pIntake->Close();
    std::vector<ReceivedChar> burst = Burst("e");
    EXPECT_FALSE(m_pIntake->Post(std::move(burst)));
    EXPECT_EQ(burst.size(), 1u);
    m_host.Pump();
    EXPECT_FALSE(m_pIntake->Post(Burst("f")));
    EXPECT_EQ(m_host.Pump(), 0);
    EXPECT_EQ(m_taken, "cd");
}

// A reader that finds the intake full waits for room: past the wait bound
// its burst is lost behind an overflow item, and its next one too, behind
// the same item, until items are taken in. Releasing or closing the intake
// frees a waiting reader at once.
TEST_F(ReaderIntakeTest, AReaderWaitsForRoomUpToTheBound) {
    Make(8, 20ms);
    std::atomic<int> nPosted{0};
    std::string strResults;
    std::thread reader([&] {
        for (const char* p : {"abcdefgh", "ijk", "lm"}) {
            strResults += m_pIntake->Post(Burst(p)) ? '+' : '-';
            ++nPosted;
        }
    });
    // Nothing is taken in meanwhile.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (nPosted < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    reader.join();
    EXPECT_EQ(strResults, "+--");
    EXPECT_EQ(m_pIntake->GetLost(1), 5);
    m_host.Pump();
    EXPECT_EQ(m_taken, "abcdefgh#");

    // A bound no test outlives: only the release or the close ends the wait.
    for (const bool bClose : {false, true}) {
        Make(4, std::chrono::hours(1));
        m_taken.clear();
        ASSERT_TRUE(m_pIntake->Post(Burst("abcd")));
        std::atomic<bool> bTaken{true};
        std::thread waiting([&] { bTaken = m_pIntake->Post(Burst("e")); });
        ASSERT_TRUE(m_host.WaitForTask());
        if (bClose)
            m_pIntake->Close();
        else
            m_pIntake->SetReleased(true);
        waiting.join();
        // Released, the burst goes beyond the limit; closed, it is lost.
        EXPECT_EQ(bTaken, !bClose);
        m_host.Pump();
        EXPECT_EQ(m_taken, bClose ? "abcd" : "abcde");
    }
}

// Three readers post at once while nothing is taken in: they wait, none
// loses anything. Then this thread drains as the user-interface thread:
// every item comes once, each reader's in the order it posted them, and no
// drain finds more waiting than the limit allows.
TEST_F(ReaderIntakeTest, ReadersPostingAtOnceWaitForRoomAndLoseNothing) {
    constexpr size_t kLimit = 256;
    constexpr int kReaders = 3;
    constexpr int kPerReader = 20000;
    Make(kLimit, std::chrono::hours(1));
    std::atomic<int> nRunning{kReaders};
    std::atomic<int> nInPost{0};
    std::atomic<int> nLost{0};
    auto reader = [&](int nReader) {
        int k = 0;
        while (k < kPerReader) {
            const int nBurst = std::min(1 + (k * 7919 + nReader) % 97, kPerReader - k);
            std::vector<ReceivedChar> burst;
            for (int i = 0; i < nBurst; ++i)
                burst.push_back({static_cast<uint8_t>(nReader), k + i, 0});
            ++nInPost;
            nLost += m_pIntake->Post(std::move(burst)) ? 0 : 1;
            --nInPost;
            k += nBurst;
        }
        --nRunning;
    };
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back(reader, r);
    // Nothing is drained before all three wait for room.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (nInPost < kReaders && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    EXPECT_EQ(nInPost, kReaders);
    EXPECT_TRUE(m_host.PumpUntil([&] {
        return nRunning == 0 && m_items.size() >= static_cast<size_t>(kReaders * kPerReader);
    }));
    for (std::thread& t : readers)
        t.join();
    m_host.Pump();

    EXPECT_EQ(nLost, 0);
    EXPECT_LE(m_nMostPerDrain, kLimit);
    ASSERT_EQ(m_items.size(), static_cast<size_t>(kReaders * kPerReader));
    int next[kReaders] = {};
    for (const ReceivedChar& item : m_items) {
        ASSERT_LT(item.port, kReaders);
        ASSERT_EQ(item.value, next[item.port]) << "reader " << int(item.port);
        ++next[item.port];
    }
}
