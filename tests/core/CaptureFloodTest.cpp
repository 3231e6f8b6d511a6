#include "CaptureFixture.h"

#include <thread>

// Two threads flood the controller the way the port readers do, while the
// test thread plays the user-interface thread with a fast timer. Whatever the
// refresh thread is doing when a buffer fills, the view must receive every
// stored record exactly once, in order.
TEST_F(CaptureFixture, FloodOnBothPortsShowsEveryRecordOnceAcrossSwaps) {
    const struct {
        int nBuffer;
        int nRefreshChars;
        int nDataDisplay;
    } cases[] = {{1024, 100, 0}, {8192, 5000, 0}, {512, 0, 1}};
    for (const auto& c : cases) {
        Create([&](CSettings& s) {
            s.m_nMaxBuffer = c.nBuffer;
            s.m_nDataDisplay = c.nDataDisplay;
            s.m_nRefreshMs = 0;
            s.m_nRefreshChars = c.nRefreshChars;
        });
        const int nPerPort = c.nDataDisplay == 1 ? 3000 : 60000;
        std::atomic<int> nRunning{2};
        auto flood = [&](int nPort) {
            std::vector<ReceivedChar> burst;
            int k = 0;
            while (k < nPerPort) {
                const int nBurst = std::min(1 + (k * 7919) % 97, nPerPort - k);
                burst.clear();
                for (int i = 0; i < nBurst; ++i, ++k)
                    burst.push_back({static_cast<uint8_t>(nPort), k % 256, k});
                // A full intake makes the thread wait, as it does a reader.
                m_pCapture->PostReceivedChars(std::vector<ReceivedChar>(burst));
            }
            --nRunning;
        };
        std::thread t1(flood, 201);
        std::thread t2(flood, 202);
        const int nTotal = 2 * nPerPort;
        ASSERT_TRUE(m_host.PumpUntil(
            [&] {
                // Once the floods have ended, what is left is shown.
                if (nRunning == 0)
                    State().m_bForceRefresh = true;
                m_pCapture->OnTimer();
                if (c.nDataDisplay == 1)
                    return nRunning == 0 && m_host.m_view.size() >= 600;
                return nRunning == 0 && m_host.m_view.size() >= static_cast<size_t>(nTotal);
            },
            std::chrono::seconds(120)));
        t1.join();
        t2.join();
        m_host.Pump();

        // Global order: buffer after buffer, each index once.
        const std::vector<ComRecord>& view = m_host.m_view;
        for (size_t i = 0; i < view.size(); ++i)
            ASSERT_EQ(view[i].index, static_cast<int>(i % static_cast<size_t>(c.nBuffer)))
                << "view position " << i;
        // Per port: the values in the order they were sent, none missing.
        int next[2] = {0, 0};
        for (const ComRecord& r : view) {
            const int p = r.port - 201;
            ASSERT_TRUE(p == 0 || p == 1);
            ASSERT_EQ(r.value, next[p] % 256);
            ASSERT_EQ(r.sinceStart, next[p]);
            ++next[p];
        }
        if (c.nDataDisplay == 0) {
            EXPECT_EQ(next[0], nPerPort);
            EXPECT_EQ(next[1], nPerPort);
        }
        m_pCapture->OnClose();
        m_host.Pump();
        m_pCapture.reset();
        m_host.m_view.clear();
    }
}
