// The line simulator floods both pseudo-terminals faster than a stalled
// user-interface thread takes the records in: the real readers, the
// controller on a fake host, and a small intake, so bursts are lost.
#include "FakeCaptureHost.h"
#include "core/CCaptureControl.h"
#include "records/ValueCodes.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/support/BulkGapCheck.h"
#include "tests/support/CLineSimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Waits, without taking anything in, until done holds or the time is up.
bool StallUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

// Three times the user-interface thread stops taking records in until both
// ports have lost data, then takes in again, waiting for room without bound
// meanwhile, so each stall leaves one gap per port. Each gap lies behind an
// overflow record at its place and is as large as the intake counted; the
// status bar's count of line events is that of the overflow records, the
// user is told, and what was sent minus what was stored is what was lost.
TEST(CaptureOverflow, EveryLostBurstLeavesAnOverflowRecordAtItsPlace) {
    // Four seconds of traffic a port: far longer than three stalls take even
    // under a sanitizer, so neither line has ended before its last stall.
    constexpr int kPerPort = 2 * 1024 * 1024;
    constexpr size_t kLimit = 4096;
    CLineSimProcess sim(
        {"bulk", "--bytes", std::to_string(kPerPort), "--rate", "500000", "--linger", "600000"});
    ASSERT_TRUE(sim.Ready());
    char dir[] = "/tmp/vomar-capture-overflow-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    CFakeCaptureHost host;
    {
        auto pSettings = std::make_unique<CSettings>((fs::path(dir) / "VOMAR.INI").string());
        pSettings->Load();
        pSettings->m_nFirstPort = 1;
        pSettings->m_nSecondPort = 2;
        pSettings->m_nBaudRate = 115200;
        // Room for every byte, so the buffer never swaps.
        pSettings->m_nMaxBuffer = 2 * kPerPort + 1000;
        CCaptureControl capture(host);
        capture.OnCreateCapture(std::move(pSettings));
        capture.SetIntakeLimits(kLimit, std::chrono::hours(1));
        host.m_checked[ID_CAPTURE_STOP] = false;
        capture.UpdateCaptureState();
        ASSERT_TRUE(capture.ArePortsOpen());

        std::vector<int64_t> gaps[2];
        int nScanned = 0;
        for (int nStall = 0; nStall < 3; ++nStall) {
            const int64_t llBefore[2] = {capture.GetRecordsLost(1), capture.GetRecordsLost(2)};
            capture.SetIntakeLimits(kLimit, 20ms);
            ASSERT_TRUE(StallUntil(
                [&] {
                    return capture.GetRecordsLost(1) > llBefore[0] &&
                           capture.GetRecordsLost(2) > llBefore[1];
                },
                60s))
                << "stall " << nStall;
            capture.SetIntakeLimits(kLimit, std::chrono::hours(1));
            // Both ports' bytes come in again: the losses of this stall are
            // over.
            int nNew[2] = {};
            ASSERT_TRUE(host.PumpUntil([&] {
                for (; nScanned < capture.GetCount(); ++nScanned) {
                    const ComRecord& record = capture.GetCurrentBuffer()[nScanned];
                    nNew[record.port - 1] += record.value <= 255 ? 1 : 0;
                }
                return nNew[0] > 4096 && nNew[1] > 4096;
            })) << "after stall "
                << nStall;
            for (int p = 0; p < 2; ++p)
                gaps[p].push_back(capture.GetRecordsLost(p + 1) - llBefore[p]);
        }
        // Every byte sent is stored or lost.
        ASSERT_TRUE(host.PumpUntil(
            [&] {
                return capture.GetCount() - capture.GetLineEvents(1) - capture.GetLineEvents(2) +
                           capture.GetRecordsLost(1) + capture.GetRecordsLost(2) >=
                       2 * kPerPort;
            },
            120s));
        host.m_checked[ID_CAPTURE_STOP] = true;
        capture.UpdateCaptureState();
        host.Pump();

        const std::vector<ComRecord> records(capture.GetCurrentBuffer(),
                                             capture.GetCurrentBuffer() + capture.GetCount());
        for (int nInterface = 1; nInterface <= 2; ++nInterface) {
            SCOPED_TRACE(nInterface);
            const std::vector<int64_t>& expected = gaps[nInterface - 1];
            const SBulkGaps result = CheckBulkGaps(records, nInterface, kPerPort, expected);
            EXPECT_EQ(result.strError, "");
            EXPECT_EQ(capture.GetLineEvents(nInterface), 3);
            EXPECT_EQ(capture.GetRecordsLost(nInterface), kPerPort - result.llStored);
            EXPECT_EQ(capture.GetRecordsLost(nInterface), expected[0] + expected[1] + expected[2]);
        }
        EXPECT_NE(std::find(host.m_messages.begin(), host.m_messages.end(), IDS_RX_OVERFLOW),
                  host.m_messages.end());
        capture.OnClose();
        host.Pump();
    }
    fs::remove_all(dir);
}
