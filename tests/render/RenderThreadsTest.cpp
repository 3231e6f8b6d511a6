#include "render/TimeFormat.h"
#include "render/ValueFormat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Views, printing and the log writer render on their own threads while the
// frequency may still be set at start: the renderers must share nothing but
// that one atomic value.
TEST(RenderThreads, ConcurrentRenderingWhileTheFrequencyIsSet) {
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    // Expected texts, made before any other thread runs.
    std::vector<std::string> hex;
    for (int value = 0; value < 300; ++value) {
        hex.push_back(FormatValue(1, value));
    }
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; !stop.load() || i < 1000; ++i) {
                const int value = (i + t) % 300;
                if (FormatValue(1, value) != hex[value]) {
                    ++wrong;
                }
                // Either frequency gives one of two known texts.
                const std::string ms = FormatTimeStamp(1'000'000'000, 2);
                if (ms != "1000" && ms != "1000000000") {
                    ++wrong;
                }
                const std::string clock = FormatAbsoluteTime(3'723'004);
                if (clock != "   1:02:03.004" && clock != "   0:00:00.003") {
                    ++wrong;
                }
            }
        });
    }
    for (int i = 0; i < 1000; ++i) {
        SetCounterFrequency(i % 2 ? 1000 : 1'000'000'000);
    }
    stop = true;
    for (std::thread& worker : workers) {
        worker.join();
    }
    SetCounterFrequency(1'000'000'000);
    EXPECT_EQ(wrong.load(), 0);
}
