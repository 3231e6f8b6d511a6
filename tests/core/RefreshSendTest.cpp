#include "FakeCaptureHost.h"
#include "core/CRefreshSend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The send on a fake host: this thread plays the user-interface thread,
// another one the refresh thread. m_shown lists the ranges shown, in order.
class RefreshSendTest : public ::testing::Test {
  protected:
    RefreshSendTest()
        : m_send(m_host, [this](int nFirst, int nLast) {
              m_shown.emplace_back(nFirst, nLast);
              m_llLastShown = Key(nFirst, nLast);
          }) {}

    static int64_t Key(int nFirst, int nLast) { return int64_t{nFirst} << 32 | nLast; }

    // A send on a thread of its own; the future holds what it returned.
    std::future<bool> SendAsync(int nFirst, int nLast) {
        return std::async(std::launch::async,
                          [this, nFirst, nLast] { return m_send.Send(nFirst, nLast); });
    }
    static bool IsWaiting(std::future<bool>& result) {
        return result.wait_for(20ms) == std::future_status::timeout;
    }

    CFakeCaptureHost m_host;
    std::vector<std::pair<int, int>> m_shown;
    std::atomic<int64_t> m_llLastShown{-1};
    CRefreshSend m_send;
};

} // namespace

TEST_F(RefreshSendTest, ASendWaitsUntilItsRangeWasShown) {
    std::future<bool> result = SendAsync(3, 7);
    ASSERT_TRUE(m_host.WaitForTask());
    EXPECT_TRUE(IsWaiting(result));
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(m_host.Pump(), 1);
    EXPECT_TRUE(result.get());
    EXPECT_EQ(m_shown, (std::vector<std::pair<int, int>>{{3, 7}}));
}

TEST_F(RefreshSendTest, CloseEndsAWaitingSendAndEveryLaterOne) {
    std::future<bool> result = SendAsync(1, 2);
    ASSERT_TRUE(m_host.WaitForTask());
    EXPECT_TRUE(IsWaiting(result));
    // This thread closes without pumping, as the controller does.
    m_send.Close();
    const bool bEnded = result.wait_for(20s) == std::future_status::ready;
    if (!bEnded)
        m_host.Pump(); // lets the sender go, so the test ends
    EXPECT_TRUE(bEnded);
    EXPECT_FALSE(result.get());
    EXPECT_FALSE(m_send.Send(4, 5));
    // Only the first send was posted; the host still runs it if it can.
    EXPECT_EQ(m_host.Pump(), 1);
    EXPECT_EQ(m_shown, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST_F(RefreshSendTest, ASendTheHostRefusesDoesNotWait) {
    m_host.m_bRefusePosts = true;
    std::future<bool> result = SendAsync(1, 2);
    const bool bReturned = result.wait_for(20s) == std::future_status::ready;
    if (!bReturned)
        m_send.Close();
    EXPECT_TRUE(bReturned);
    EXPECT_FALSE(result.get());
    m_host.m_bRefusePosts = false;
    EXPECT_EQ(m_host.Pump(), 0);
    // Later sends post again.
    result = SendAsync(3, 4);
    ASSERT_TRUE(m_host.WaitForTask());
    m_host.Pump();
    EXPECT_TRUE(result.get());
    EXPECT_EQ(m_shown, (std::vector<std::pair<int, int>>{{3, 4}}));
}

// The refresh thread sends range after range while this thread pumps: each
// send returns only once its own range was shown, the ranges are shown in
// the order sent, and a close in the middle lets the sender go wherever it
// is.
TEST_F(RefreshSendTest, TheRefreshThreadGoesOnOnlyAfterItsRangeWasShownUntilClosed) {
    constexpr int kRanges = 3000;
    constexpr int kCloseAfter = 2000;
    std::atomic<int> nReturnedShown{0};
    std::atomic<int> nEarly{0};
    std::atomic<bool> bDone{false};
    std::thread refresher([&] {
        for (int i = 0; i < kRanges; ++i) {
            if (!m_send.Send(i, i + 1))
                break;
            if (m_llLastShown != Key(i, i + 1))
                ++nEarly;
            ++nReturnedShown;
        }
        // Once closed, every send returns at once.
        for (int i = 0; i < 100; ++i)
            EXPECT_FALSE(m_send.Send(i, i));
        bDone = true;
    });
    EXPECT_TRUE(m_host.PumpUntil([&] { return m_shown.size() >= kCloseAfter; }));
    m_send.Close();
    refresher.join();
    EXPECT_TRUE(bDone);
    m_host.Pump();

    EXPECT_EQ(nEarly, 0);
    EXPECT_GE(nReturnedShown, kCloseAfter - 1);
    EXPECT_LE(nReturnedShown, static_cast<int>(m_shown.size()));
    EXPECT_LT(m_shown.size(), static_cast<size_t>(kRanges));
    for (size_t i = 0; i < m_shown.size(); ++i)
        ASSERT_EQ(m_shown[i], std::make_pair(static_cast<int>(i), static_cast<int>(i) + 1)) << i;
}
