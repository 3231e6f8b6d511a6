// The capture from end to end: the line simulator on two pseudo-terminals,
// the real port readers and refresh thread, the controller on a fake host,
// and the log file checked line by line against the bytes sent.
#include "FakeCaptureHost.h"
#include "core/CCaptureControl.h"
#include "platform/CSerialDeviceMap.h"
#include "records/ValueCodes.h"
#include "render/ValueFormat.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/support/CCaptureProbe.h"
#include "tests/support/CLineSimProcess.h"
#include "tools/linesim/LinePattern.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct CLogLine {
    int nValue = -1;
    int nIndex = -1;
    int nPort = -1;
};

// The first three fields of each line of a log written in mode
// "Reine Hexanzeige", where every byte is two hex digits and a blank.
std::vector<CLogLine> ReadLogLines(const fs::path& path, std::string& strError) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    std::vector<CLogLine> lines;
    size_t nPos = 0;
    while (nPos < s.size()) {
        const size_t nEnd = s.find("\r\n", nPos);
        if (nEnd == std::string::npos) {
            strError = "line without CR LF at byte " + std::to_string(nPos);
            return lines;
        }
        std::string strLine = s.substr(nPos, nEnd - nPos);
        // A device that went away leaves its line event, by name.
        int nEvent = -1;
        const std::string strGone = GetValueName(VALUE_IO_ERROR);
        if (strLine.rfind(strGone + ";", 0) == 0) {
            nEvent = VALUE_IO_ERROR;
            strLine.replace(0, strGone.size(), "00 ");
        }
        unsigned nValue = 0;
        int nIndex = 0;
        int nPort = 0;
        char mode[32] = {};
        if (std::sscanf(strLine.c_str(), "%2x ;%d;%d;%31[^;];", &nValue, &nIndex, &nPort, mode) !=
                4 ||
            std::string(mode) != "Reine Hexanzeige") {
            strError = "unexpected line: " + strLine;
            return lines;
        }
        lines.push_back({nEvent >= 0 ? nEvent : static_cast<int>(nValue), nIndex, nPort});
        nPos = nEnd + 2;
    }
    return lines;
}

// stress-ng keeping both processors busy beside the capture, ended with the
// test (and by its own timeout at the latest). Not started where stress-ng
// is not installed.
class CCpuLoad {
  public:
    explicit CCpuLoad(int nSeconds) {
        std::vector<std::string> args{
            "stress-ng", "--cpu", "2", "--timeout", std::to_string(nSeconds) + "s", "--quiet"};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        m_bStarted =
            ::posix_spawnp(&m_pid, "stress-ng", nullptr, nullptr, argv.data(), environ) == 0;
    }
    ~CCpuLoad() {
        if (!m_bStarted)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    CCpuLoad(const CCpuLoad&) = delete;
    CCpuLoad& operator=(const CCpuLoad&) = delete;
    bool Started() const { return m_bStarted; }

  private:
    pid_t m_pid = 0;
    bool m_bStarted = false;
};

class CaptureLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/vomar-capture-line-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override {
        if (m_pCapture) {
            m_pCapture->OnClose();
            m_host.Pump();
            m_pCapture.reset();
        }
        fs::remove_all(m_dir);
    }

    void Start(const std::function<void(CSettings&)>& adjust) {
        auto pSettings = std::make_unique<CSettings>((m_dir / "VOMAR.INI").string());
        pSettings->Load();
        pSettings->m_nFirstPort = 1;
        pSettings->m_nSecondPort = 2;
        pSettings->m_nBaudRate = 115200;
        pSettings->m_strDisplay = "Reine Hexanzeige";
        pSettings->m_nDataDisplay = 0;
        pSettings->m_nRefreshMs = 100;
        pSettings->m_nRefreshChars = 1000;
        pSettings->m_bLoggingEnable = 1;
        pSettings->m_strLogFile = (m_dir / "log.txt").string();
        adjust(*pSettings);
        m_pCapture = std::make_unique<CCaptureControl>(m_host);
        m_pCapture->OnCreateCapture(std::move(pSettings));
        m_host.m_checked[ID_CAPTURE_STOP] = false;
        m_pCapture->UpdateCaptureState();
        ASSERT_TRUE(m_host.m_messages.empty()) << "port open failed: " << m_host.m_messages[0];
    }

    // Plays the user-interface thread with its 50 ms timer until done holds.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
        auto next = std::chrono::steady_clock::now();
        return m_host.PumpUntil(
            [&] {
                if (std::chrono::steady_clock::now() >= next) {
                    m_pCapture->OnTimer();
                    next += 50ms;
                }
                return done();
            },
            timeout);
    }

    // Stops the capture (the readers are gone then) and takes in what they
    // posted last.
    void StopCapture() {
        m_host.m_checked[ID_CAPTURE_STOP] = true;
        m_pCapture->UpdateCaptureState();
        m_host.Pump();
    }

    fs::path m_dir;
    CFakeCaptureHost m_host;
    CCaptureProbe State() { return CCaptureProbe(*m_pCapture); }
    std::unique_ptr<CCaptureControl> m_pCapture;
};

} // namespace

TEST_F(CaptureLineTest, BulkTrafficWithOverflowLogging) {
    constexpr int kPerPort = 60000;
    constexpr int kBuffer = 8192;
    CLineSimProcess sim({"bulk", "--bytes", std::to_string(kPerPort), "--linger", "300"});
    ASSERT_TRUE(sim.Ready());
    Start([](CSettings& s) {
        s.m_nMaxBuffer = kBuffer;
        s.m_bLogOnOverflow = 1;
    });

    // Everything sent shows up in the view.
    ASSERT_TRUE(RunUntil(
        [&] {
            if (sim.Ended())
                State().m_bForceRefresh = true;
            return m_host.m_view.size() >= 2u * kPerPort;
        },
        120s))
        << "view holds " << m_host.m_view.size();
    StopCapture();
    // A simulator that ended before the stop hangs its lines up: each port
    // may add one I/O-error record after its data, and the message for it.
    // The message can come before the view's next refresh shows the record.
    RunUntil(
        [&] {
            m_pCapture->ForceRefresh();
            return m_host.m_view.size() >= 2u * kPerPort + m_host.m_texts.size();
        },
        60s);
    m_pCapture->OnClose();
    std::vector<ComRecord> view = m_host.m_view;
    ASSERT_GE(view.size(), 2u * kPerPort);
    ASSERT_LE(view.size(), 2u * kPerPort + 2);
    for (size_t i = 2u * kPerPort; i < view.size(); ++i)
        ASSERT_EQ(view[i].value, VALUE_IO_ERROR) << "record " << i << " after the data";
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_LE(m_host.m_texts.size(), view.size() - 2u * kPerPort);
    const std::vector<ComRecord> captured = view;
    view.resize(2u * kPerPort);

    // The view: each port's bytes as sent, buffer after buffer in order.
    uint64_t next[3] = {0, 0, 0};
    for (size_t i = 0; i < view.size(); ++i) {
        const ComRecord& r = view[i];
        ASSERT_TRUE(r.port == 1 || r.port == 2) << i;
        ASSERT_EQ(r.value, LinePatternByte(r.port, next[r.port])) << "view " << i;
        ++next[r.port];
        ASSERT_EQ(r.index, static_cast<int>(i % kBuffer)) << "view " << i;
        ASSERT_EQ(r.displayMode, 1);
    }

    // The log: every full buffer, and at the stop the records that filled
    // none, line by line the records the view got.
    std::string strError;
    const std::vector<CLogLine> lines = ReadLogLines(m_dir / "log.txt", strError);
    ASSERT_TRUE(strError.empty()) << strError;
    ASSERT_EQ(lines.size(), captured.size());
    for (size_t i = 0; i < captured.size(); ++i) {
        ASSERT_EQ(lines[i].nValue, captured[i].value) << "log line " << i;
        ASSERT_EQ(lines[i].nIndex, captured[i].index) << "log line " << i;
        ASSERT_EQ(lines[i].nPort, captured[i].port) << "log line " << i;
    }
}

TEST_F(CaptureLineTest, ScriptedTrafficWithTheTriggerAndLogOnTrigger) {
    // Pauses long enough that the order of the two lines' bytes holds on a
    // busy machine too: a reader that gets the processor late stamps late.
    const fs::path script = m_dir / "trigger.script";
    std::ofstream(script) << "# noise before the start, then two captures\n"
                             "1 0 \"xxS\"\n"
                             "2 300 \"early\"\n"
                             "1 300 \"T\"\n"
                             "2 300 \"hello\"\n"
                             "1 300 \"data1\\r\\n\"\n"
                             "2 300 \"dropped\"\n"
                             "1 300 \"noise\\r\\n\"\n"
                             "1 300 \"ST\"\n"
                             "2 300 \"b\"\n"
                             "1 300 \"end\\r\\n\"\n";
    // The simulator stays until the capture has stopped: a line that hangs
    // up before would add its device-gone record.
    CLineSimProcess sim({"script", script.string(), "--linger", "60000"});
    ASSERT_TRUE(sim.Ready());
    Start([](CSettings& s) {
        s.m_bTriggerEnabled = 1;
        s.m_nTriggerPort = 1;
        s.m_strStartSeq = "53 54";
        s.m_strStopSeq = "0D 0A";
        s.m_bLogOnTrigger = 1;
    });
    ASSERT_TRUE(RunUntil(
        [&] {
            m_pCapture->ForceRefresh();
            std::string strShown;
            for (const ComRecord& r : m_host.m_view)
                strShown.push_back(static_cast<char>(r.value));
            return strShown == "STbend\r\n";
        },
        60s))
        << "view holds " << m_host.m_view.size();
    EXPECT_FALSE(sim.Ended());
    StopCapture();
    m_pCapture->OnClose();

    std::string strError;
    const std::vector<CLogLine> lines = ReadLogLines(m_dir / "log.txt", strError);
    ASSERT_TRUE(strError.empty()) << strError;
    std::string strLogged;
    std::string strPorts;
    for (const CLogLine& line : lines) {
        strLogged.push_back(static_cast<char>(line.nValue));
        strPorts.push_back(static_cast<char>('0' + line.nPort));
    }
    EXPECT_EQ(strLogged, "SThellodata1\r\nSTbend\r\n");
    EXPECT_EQ(strPorts, "1122222111111111211111");
    // Each capture starts at index 0.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0].nIndex, 0);
    EXPECT_EQ(lines[13].nIndex, 13);
    EXPECT_EQ(lines[14].nIndex, 0);
    EXPECT_EQ(lines[21].nIndex, 7);
    // The view holds the second capture: the start cleared it.
    std::string strShown;
    for (const ComRecord& r : m_host.m_view)
        strShown.push_back(static_cast<char>(r.value));
    EXPECT_EQ(strShown, "STbend\r\n");
}

TEST_F(CaptureLineTest, EveryRecordIsLoggedAtAPacedRateUnderLoad) {
    // Two ports at 1.2 MB/s for half a second, with two processes keeping both
    // processors busy: the log writer, the lowest thread of all, falls
    // behind and catches up from the copies it holds. Slower under the
    // sanitizers, whose intake would not keep up with the full rate.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kPerPort = 200000;
    constexpr int kRate = 200000;
#else
    constexpr int kPerPort = 600000;
    constexpr int kRate = 1200000;
#endif
    CCpuLoad load(30);
    CLineSimProcess sim({"bulk", "--bytes", std::to_string(kPerPort), "--rate",
                         std::to_string(kRate), "--linger", "30000"});
    ASSERT_TRUE(sim.Ready());
    Start([](CSettings& s) {
        s.m_nMaxBuffer = 65535;
        s.m_bLogOnOverflow = 1;
        // The view is not what is measured here: it takes the records in
        // large ranges.
        s.m_nRefreshMs = 0;
        s.m_nRefreshChars = 100000;
    });
    ASSERT_TRUE(RunUntil([&] { return m_host.m_view.size() >= 2u * kPerPort; }, 120s))
        << "view holds " << m_host.m_view.size();
    StopCapture();
    m_pCapture->OnClose();
    EXPECT_TRUE(m_host.m_texts.empty()) << m_host.m_texts[0];

    // Each port's bytes as sent, and the log line for line the records
    // taken in: no gap, nothing left out.
    const std::vector<ComRecord>& view = m_host.m_view;
    ASSERT_EQ(view.size(), 2u * kPerPort);
    std::string strError;
    const std::vector<CLogLine> lines = ReadLogLines(m_dir / "log.txt", strError);
    ASSERT_TRUE(strError.empty()) << strError;
    ASSERT_EQ(lines.size(), view.size());
    uint64_t next[3] = {0, 0, 0};
    for (size_t i = 0; i < view.size(); ++i) {
        const ComRecord& r = view[i];
        ASSERT_TRUE(r.port == 1 || r.port == 2) << i;
        ASSERT_EQ(r.value, LinePatternByte(r.port, next[r.port])) << "record " << i;
        ++next[r.port];
        ASSERT_EQ(lines[i].nValue, r.value) << "log line " << i;
        ASSERT_EQ(lines[i].nIndex, r.index) << "log line " << i;
        ASSERT_EQ(lines[i].nPort, r.port) << "log line " << i;
    }
    if (!load.Started())
        GTEST_SKIP() << "stress-ng is not installed: every record was logged, but without the "
                        "load beside the capture";
}
