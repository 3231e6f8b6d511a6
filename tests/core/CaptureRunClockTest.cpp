// Every record is timed on the clocks of its own capture run: real port
// readers on pseudo-terminals, bytes streaming while a port fails to open,
// while the ports close and reopen for a layout switch and while the
// capture is cleared.
#include "FakeCaptureHost.h"
#include "core/CCaptureControl.h"
#include "platform/CSerialDeviceMap.h"
#include "platform/CTimeSource.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/serial/PtyPair.h"
#include "tests/support/CCaptureProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class CaptureRunClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/vomar-run-clock-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_dir = dir;
        for (CPtyPair& pty : m_ptys) {
            ASSERT_TRUE(pty.Ok());
            // The line goes on while nobody reads it; what finds no room is
            // dropped as on a real line.
            ::fcntl(pty.Master(), F_SETFL, ::fcntl(pty.Master(), F_GETFL) | O_NONBLOCK);
        }
    }
    void TearDown() override {
        m_bStreaming = false;
        if (m_streamer.joinable())
            m_streamer.join();
        if (m_pCapture) {
            m_pCapture->OnClose();
            m_host.Pump();
            m_pCapture.reset();
        }
        SetSerialDeviceMapFile("");
        fs::remove_all(m_dir);
    }

    // COM1 and COM2 on the two pseudo-terminals, or a device that does not
    // exist for COM2.
    void Start(bool bSecondMissing) {
        const fs::path map = m_dir / "VOMAR.INI";
        std::ofstream(map) << "[Geraete]\nCOM1=" << m_ptys[0].SlavePath() << "\nCOM2="
                           << (bSecondMissing ? (m_dir / "no-such-device").string()
                                              : m_ptys[1].SlavePath())
                           << "\n";
        SetSerialDeviceMapFile(map.string());
        auto pSettings = std::make_unique<CSettings>(map.string());
        pSettings->Load();
        pSettings->m_nFirstPort = 1;
        pSettings->m_nSecondPort = 2;
        pSettings->m_nBaudRate = 115200;
        pSettings->m_nDataDisplay = 0;
        m_pCapture = std::make_unique<CCaptureControl>(m_host);
        m_pCapture->OnCreateCapture(std::move(pSettings));
        m_host.m_checked[ID_CAPTURE_STOP] = false;
        m_pCapture->UpdateCaptureState();
    }

    // Both lines carry a few bytes every millisecond until the test ends.
    void Stream() {
        m_bStreaming = true;
        m_streamer = std::thread([this] {
            while (m_bStreaming) {
                for (CPtyPair& pty : m_ptys)
                    (void)!::write(pty.Master(), "0123", 4);
                std::this_thread::sleep_for(1ms);
            }
        });
    }

    bool PumpUntilStored(int nCount) {
        return m_host.PumpUntil([&] { return m_pCapture->GetCount() >= nCount; }, 20s);
    }

    // Every record of the current buffer was taken in during this run: its
    // times lie between the run's start and now.
    void ExpectTimedOnThisRun(const char* pszWhen) {
        const int64_t llRun = m_pCapture->GetTimeStamp() - State().m_llCaptureStart;
        for (int i = 0; i < m_pCapture->GetCount(); ++i) {
            const ComRecord& r = m_pCapture->GetCurrentBuffer()[i];
            ASSERT_GE(r.sinceStart, 0) << pszWhen << ", record " << i;
            ASSERT_LE(r.sinceStart, llRun) << pszWhen << ", record " << i;
            ASSERT_GE(r.delta, 0) << pszWhen << ", record " << i;
            ASSERT_LE(r.delta, r.sinceStart) << pszWhen << ", record " << i;
        }
    }

    fs::path m_dir;
    CPtyPair m_ptys[2];
    CFakeCaptureHost m_host;
    CCaptureProbe State() { return CCaptureProbe(*m_pCapture); }
    std::unique_ptr<CCaptureControl> m_pCapture;
    std::atomic<bool> m_bStreaming{false};
    std::thread m_streamer;
};

} // namespace

// The run's start on the system clock is taken with its start on the
// capture clock, so a record's calendar time is that start plus sinceStart.
TEST_F(CaptureRunClockTest, RunStartIsAlsoTakenOnTheSystemClock) {
    const int64_t llBefore = CTimeSource::GetWallClockMicros();
    Start(false);
    const int64_t llAfter = CTimeSource::GetWallClockMicros();
    EXPECT_GE(m_pCapture->GetRunStartWallMicros(), llBefore);
    EXPECT_LE(m_pCapture->GetRunStartWallMicros(), llAfter);
}

TEST_F(CaptureRunClockTest, OnePortMissingWhileTheOtherStreams) {
    Stream();
    // The failure box of the second port stays open while the first port's
    // bytes are taken in.
    int nBoxes = 0;
    auto whileBoxOpen = [&] {
        ++nBoxes;
        EXPECT_TRUE(PumpUntilStored(20));
    };
    m_host.m_onMessage = [&](int) { whileBoxOpen(); };
    m_host.m_onMessageText = [&](const std::string&) { whileBoxOpen(); };
    Start(true);
    ASSERT_EQ(nBoxes, 1);
    ASSERT_TRUE(PumpUntilStored(40));
    ExpectTimedOnThisRun("second port missing");
    for (int i = 0; i < m_pCapture->GetCount(); ++i)
        ASSERT_EQ(m_pCapture->GetCurrentBuffer()[i].port, 1);
}

TEST_F(CaptureRunClockTest, LayoutSwitchAndClearCaptureOnABusyLine) {
    Start(false);
    ASSERT_TRUE(m_host.m_messages.empty() && m_host.m_texts.empty());
    Stream();
    ASSERT_TRUE(PumpUntilStored(50));

    // The readers post while the user-interface thread is busy elsewhere;
    // then the layout switch closes the ports, fills a new view from the
    // buffer and opens the ports again.
    std::this_thread::sleep_for(50ms);
    const int64_t llOldStart = State().m_llCaptureStart;
    m_pCapture->ClosePorts();
    const int64_t llOldEnd = m_pCapture->GetTimeStamp() - llOldStart;
    m_host.m_view.clear();
    m_pCapture->RefillView();
    for (const ComRecord& r : m_host.m_view) {
        ASSERT_GE(r.sinceStart, 0);
        ASSERT_LE(r.sinceStart, llOldEnd);
    }
    m_pCapture->UpdateCaptureState();
    ASSERT_TRUE(PumpUntilStored(50));
    ExpectTimedOnThisRun("after the layout switch");

    // The same for clearing the capture.
    std::this_thread::sleep_for(50ms);
    m_pCapture->OnClearCapture();
    ASSERT_TRUE(PumpUntilStored(50));
    ExpectTimedOnThisRun("after clearing the capture");
}
