#include "FakeCaptureHost.h"
#include "core/CReaderIntake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<ReceivedChar> Burst(const std::string& strValues, uint8_t nPort = 1) {
    std::vector<ReceivedChar> burst;
    for (char c : strValues)
        burst.push_back({nPort, c, 0});
    return burst;
}

// The intake on a fake host whose pumping thread plays the user-interface
// thread; what is taken in lands in m_taken, one string per drain.
class ReaderIntakeTest : public ::testing::Test {
  protected:
    void Make(size_t nLimit = CReaderIntake::kLimit) {
        m_pIntake = std::make_unique<CReaderIntake>(
            m_host, [this] { OnDrain(); }, nLimit);
    }
    void OnDrain() {
        const size_t nBefore = m_items.size();
        m_pIntake->Drain([this](const ReceivedChar& item) {
            m_items.push_back(item);
            m_taken += static_cast<char>(item.value);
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

TEST_F(ReaderIntakeTest, BurstsAreTakenInInOrderByOnePostedDrainUpToTheLimit) {
    // Each step posts a burst of that many items, or (0) pumps; '+' and '-'
    // tell whether a post was taken, letters name the items that came.
    const struct {
        size_t nLimit;
        std::vector<int> steps;
        std::string strResults;
        std::string strTaken;
        int nDrains;
    } cases[] = {
        {8, {3, 2, 3, 0}, "+++", "abcdefgh", 1},
        {8, {3, 6, 5, 0}, "+-+", "abcdefgh", 1},
        {8, {9, 0, 8, 0}, "-+", "abcdefgh", 1},
        // What was taken in no longer counts against the limit.
        {8, {8, 0, 8, 0}, "++", "abcdefghijklmnop", 2},
        {8, {0}, "", "", 0},
    };
    for (const auto& c : cases) {
        Make(c.nLimit);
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
            const bool bTaken = m_pIntake->Post(std::move(burst));
            strResults += bTaken ? '+' : '-';
            if (!bTaken) {
                // A burst over the limit stays with the reader, untouched.
                EXPECT_EQ(burst.size(), static_cast<size_t>(n));
                cNext = static_cast<char>(cNext - n);
            }
        }
        EXPECT_EQ(strResults, c.strResults) << c.strTaken;
        EXPECT_EQ(m_taken, c.strTaken);
        EXPECT_EQ(nDrains, c.nDrains) << c.strTaken;
    }
}

TEST_F(ReaderIntakeTest, TheLimitIsFourMebiItems) {
    Make();
    EXPECT_TRUE(m_pIntake->Post(std::vector<ReceivedChar>(CReaderIntake::kLimit - 1)));
    EXPECT_FALSE(m_pIntake->Post(Burst("ab")));
    EXPECT_TRUE(m_pIntake->Post(Burst("c")));
    EXPECT_FALSE(m_pIntake->Post(Burst("d")));
    m_host.Pump();
    EXPECT_EQ(m_items.size(), size_t{4 * 1024 * 1024});
    EXPECT_EQ(m_items.back().value, 'c');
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

// Three readers post at once, retrying what the limit turns away, while this
// thread drains as the user-interface thread: every item comes once, each
// reader's in the order it posted them, and no drain finds more waiting than
// the limit allows.
TEST_F(ReaderIntakeTest, ReadersPostingAtOnceAreTakenInInTheirOrderWithinTheLimit) {
    constexpr size_t kLimit = 256;
    constexpr int kReaders = 3;
    constexpr int kPerReader = 20000;
    Make(kLimit);
    std::atomic<int> nRejected{0};
    std::atomic<int> nRunning{kReaders};
    auto reader = [&](int nReader) {
        int k = 0;
        while (k < kPerReader) {
            const int nBurst = std::min(1 + (k * 7919 + nReader) % 97, kPerReader - k);
            std::vector<ReceivedChar> burst;
            for (int i = 0; i < nBurst; ++i)
                burst.push_back({static_cast<uint8_t>(nReader), k + i, 0});
            while (!m_pIntake->Post(std::vector<ReceivedChar>(burst))) {
                ++nRejected;
                std::this_thread::yield();
            }
            k += nBurst;
        }
        --nRunning;
    };
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back(reader, r);
    // Nothing is drained before the limit has turned posts away.
    while (nRejected < kReaders && nRunning > 0)
        std::this_thread::yield();
    EXPECT_TRUE(m_host.PumpUntil([&] {
        return nRunning == 0 && m_items.size() >= static_cast<size_t>(kReaders * kPerReader);
    }));
    for (std::thread& t : readers)
        t.join();
    m_host.Pump();

    EXPECT_GE(nRejected, kReaders);
    EXPECT_LE(m_nMostPerDrain, kLimit);
    ASSERT_EQ(m_items.size(), static_cast<size_t>(kReaders * kPerReader));
    int next[kReaders] = {};
    for (const ReceivedChar& item : m_items) {
        ASSERT_LT(item.port, kReaders);
        ASSERT_EQ(item.value, next[item.port]) << "reader " << int(item.port);
        ++next[item.port];
    }
}
