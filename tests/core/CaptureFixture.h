#pragma once
#include "FakeCaptureHost.h"
#include "core/CCaptureControl.h"
#include "core/CLogWriterThread.h"
#include "records/ReceivedChar.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/support/CCaptureProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

// A controller on a fake host with default settings, ports that do not
// exist (COM201 and COM202, so nothing real is ever opened), and a scratch
// directory for log files.
class CaptureFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("vomar-capture-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        Close();
        std::filesystem::remove_all(m_dir);
    }

    // Closed as the frame closes it, so no worker runs on while the capture
    // is destroyed.
    void Close() {
        if (m_pCapture) {
            m_pCapture->OnClose();
            m_host.Pump();
            m_pCapture.reset();
        }
    }

    // A capture made before is closed first.
    void Create(const std::function<void(CSettings&)>& adjust = {}) {
        Close();
        auto pSettings = std::make_unique<CSettings>((m_dir / "NO-SUCH.INI").string());
        pSettings->Load();
        pSettings->m_nFirstPort = 201;
        pSettings->m_nSecondPort = 202;
        pSettings->m_strLogFile = (m_dir / "log.txt").string();
        if (adjust)
            adjust(*pSettings);
        m_pCapture = std::make_unique<CTestCapture>(m_host, false);
        m_pCapture->OnCreateCapture(std::move(pSettings));
    }

    CSettings& Settings() { return m_pCapture->GetSettings(); }
    CCaptureProbe State() { return CCaptureProbe(*m_pCapture); }

    void Feed(int nPort, int nValue, int64_t llTime = 0) {
        ReceivedChar item;
        item.port = static_cast<uint8_t>(nPort);
        item.value = nValue;
        item.timestamp = llTime;
        m_pCapture->OnReceivedChar(item);
    }
    void FeedText(int nPort, const std::string& strText) {
        for (unsigned char c : strText)
            Feed(nPort, c);
    }

    // One timer tick. When it handed a range to the refresh thread (the
    // status bar is updated exactly then), waits until the range is shown
    // and the refresh thread has let go of the display lock. Returns whether
    // a range was handed over.
    bool Tick() {
        const int nHandOvers = m_host.m_nStatusUpdates;
        const int nShownBefore = State().m_nShown;
        const int nTarget =
            Settings().m_nDataDisplay == 1 ? nShownBefore + 1 : m_pCapture->GetCount();
        m_pCapture->OnTimer();
        if (m_host.m_nStatusUpdates == nHandOvers)
            return false;
        EXPECT_TRUE(m_host.PumpUntil([&] {
            if (State().m_nShown < nTarget)
                return false;
            std::unique_lock lock(m_pCapture->GetDisplayLock(), std::try_to_lock);
            return lock.owns_lock();
        }));
        return true;
    }

    // Sets or clears the Stop command's mark and applies it: the ports
    // close, or open on a new run.
    void SetStopped(bool bStopped) {
        m_host.m_checked[ID_CAPTURE_STOP] = bStopped;
        m_pCapture->UpdateCaptureState();
    }

    // Waits until the log writer has written what it was given.
    void WaitForLog() {
        if (State().m_pLogWriter)
            State().m_pLogWriter->WaitUntilWritten();
    }

    std::string ReadLog() {
        std::ifstream in(m_dir / "log.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::filesystem::path m_dir;
    CFakeCaptureHost m_host;
    std::unique_ptr<CTestCapture> m_pCapture;
};
