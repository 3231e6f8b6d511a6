#include "CaptureFixture.h"
#include "core/LogFile.h"
#include "render/ValueFormat.h"
#include "tests/support/CSmallTmpfs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> lines;
    size_t nPos = 0;
    while (nPos < s.size()) {
        size_t nEnd = s.find("\r\n", nPos);
        if (nEnd == std::string::npos)
            nEnd = s.size();
        lines.push_back(s.substr(nPos, nEnd - nPos));
        nPos = nEnd + 2;
    }
    return lines;
}

} // namespace

class LogTest : public CaptureFixture {
  protected:
    void CreateLogging(int nBuffer, const std::function<void(CSettings&)>& adjust = {}) {
        Create([&](CSettings& s) {
            s.m_nMaxBuffer = nBuffer;
            s.m_bLoggingEnable = 1;
            s.m_bLogOnOverflow = 1;
            if (adjust)
                adjust(s);
        });
    }
};

TEST_F(LogTest, FullBuffersAreLoggedInOrderAlsoWhileTheWriterIsBusy) {
    CreateLogging(8192);
    // Three buffers fill in quick succession: the second and third find the
    // writer at work and wait their turn.
    for (int nBuffer = 0; nBuffer < 3; ++nBuffer)
        for (int i = 0; i < 8192; ++i)
            Feed(201 + (i & 1), 'A' + nBuffer, i);
    Feed(201, 'Z');
    EXPECT_TRUE(m_host.m_texts.empty());
    WaitForLog();
    EXPECT_EQ(Lines(ReadLog()).size(), 3u * 8192);
    // Closing adds the record that filled no buffer.
    m_pCapture->OnClose();
    const std::vector<std::string> lines = Lines(ReadLog());
    ASSERT_EQ(lines.size(), 3u * 8192 + 1);
    for (int n = 0; n < 3 * 8192; ++n) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%X ;%05d;%d;", 'A' + n / 8192, n % 8192,
                      201 + (n & 1));
        ASSERT_EQ(lines[static_cast<size_t>(n)].rfind(expected, 0), 0u)
            << n << ": " << lines[static_cast<size_t>(n)];
    }
    EXPECT_EQ(lines.back().rfind("5A ;00000;201;", 0), 0u) << lines.back();
}

TEST_F(LogTest, WriterFarBehindGivesOneMessageWithTheRecordsNotLogged) {
    // The log "file" is a pipe that nobody drains yet: the writer blocks in
    // its first buffer.
    const auto fifo = m_dir / "log.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int fdRead = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fdRead, 0);
    // A buffer's lines are far more than the pipe holds.
    CreateLogging(4096);
    State().m_nLogBacklogLimit = 8192;
    auto fillBuffer = [&](char c) {
        for (int i = 0; i < 4096; ++i)
            Feed(201, c, i);
    };
    for (char c : std::string("ABCDEFG"))
        fillBuffer(c);
    Feed(201, 'Z');
    // Buffer A is in the pipe or being written, B waits; C to F found the
    // backlog full. No message while the writer is still behind.
    m_pCapture->OnTimer();
    EXPECT_TRUE(m_host.m_texts.empty());

    std::string strRead;
    char chunk[65536];
    std::atomic<bool> bDone{false};
    std::thread reader([&] {
        // Once done, the writer has closed the file: what is left in the
        // pipe is read to its end.
        for (;;) {
            const ssize_t n = ::read(fdRead, chunk, sizeof chunk);
            if (n > 0)
                strRead.append(chunk, static_cast<size_t>(n));
            else if (bDone)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Once the writer has caught up, one message names all that was lost.
    ASSERT_TRUE(m_host.PumpUntil([&] {
        m_pCapture->OnTimer();
        return !m_host.m_texts.empty();
    }));
    m_pCapture->OnTimer();
    ASSERT_EQ(m_host.m_texts.size(), 1u);
    const int nLost = 4096 * 5;
    EXPECT_EQ(m_host.m_texts[0],
              std::to_string(nLost) + " records were not logged: the log file could not keep up.");
    m_pCapture->OnClose();
    bDone = true;
    reader.join();
    ::close(fdRead);
    // Buffers A and B, one line where C to G are missing, and on closing
    // the record that filled none.
    const std::vector<std::string> lines = Lines(strRead);
    ASSERT_EQ(lines.size(), 2u * 4096 + 2);
    EXPECT_EQ(lines.front().substr(0, 3), "41 ");
    EXPECT_EQ(lines[2 * 4096 - 1].substr(0, 3), "42 ");
    EXPECT_EQ(lines[2 * 4096] + "\r\n", LogGapLine(nLost));
    EXPECT_EQ(lines[2 * 4096].find(';'), std::string::npos);
    EXPECT_NE(lines[2 * 4096].find(std::to_string(nLost)), std::string::npos);
    EXPECT_EQ(lines.back().substr(0, 3), "5A ");
}

TEST_F(LogTest, LogFileThatCannotBeOpenedIsReportedOnceAndCaptureGoesOn) {
    std::filesystem::create_directories(m_dir / "a-directory");
    const struct {
        std::string strFile;
        std::string strReason;
    } cases[] = {
        {(m_dir / "missing" / "log.txt").string(), std::strerror(ENOENT)},
        {(m_dir / "a-directory").string(), std::strerror(EISDIR)},
    };
    for (const auto& c : cases) {
        m_host.m_texts.clear();
        CreateLogging(8, [&](CSettings& s) { s.m_strLogFile = c.strFile; });
        // Twelve full buffers, each refused by the file for the same reason.
        for (int i = 0; i < 100; ++i)
            Feed(201, 'a');
        m_pCapture->OnClose();
        m_host.Pump();
        EXPECT_EQ(m_pCapture->GetCount(), 4);
        EXPECT_EQ(m_host.m_texts,
                  (std::vector<std::string>{"The log file " + c.strFile +
                                            " cannot be written: " + c.strReason + "."}));
        m_pCapture.reset();
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / "a-directory"));
}

TEST_F(LogTest, FullDiskIsReportedOnceAndTheLogEndsWithAWholeLine) {
    CSmallTmpfs disk("64k");
    if (!disk.Ok())
        GTEST_SKIP() << "no small file system to fill: " << disk.Reason();
    const std::string strFile = (disk.Dir() / "log.txt").string();
    CreateLogging(512, [&](CSettings& s) { s.m_strLogFile = strFile; });
    // About 1.5 MB of lines into 64 KB: the first buffers fit, then every
    // further one fails.
    for (int i = 0; i < 20 * 512 + 1; ++i)
        Feed(201 + (i & 1), 'A' + i % 26, i);
    m_pCapture->OnClose();
    m_host.Pump();
    EXPECT_EQ(m_host.m_texts,
              (std::vector<std::string>{"The log file " + strFile +
                                        " cannot be written: " + std::strerror(ENOSPC) + "."}));
    EXPECT_EQ(m_pCapture->GetCount(), 1);
    const std::string strLog = ReadFile(strFile);
    ASSERT_FALSE(strLog.empty());
    EXPECT_EQ(strLog.substr(strLog.size() - 2), "\r\n");
    // Whole lines: the first buffer complete, then of each further buffer
    // what fitted before the disk was full.
    const std::vector<std::string> lines = Lines(strLog);
    ASSERT_GE(lines.size(), 512u);
    for (size_t n = 0; n < lines.size(); ++n) {
        if (n < 512) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "%X ;%05d;%d;", 'A' + static_cast<int>(n % 26),
                          static_cast<int>(n), 201 + static_cast<int>(n & 1));
            ASSERT_EQ(lines[n].rfind(expected, 0), 0u) << n << ": " << lines[n];
        }
        ASSERT_EQ(std::count(lines[n].begin(), lines[n].end(), ';'), 6) << n << ": " << lines[n];
        ASSERT_EQ(lines[n].find('\n'), std::string::npos) << n << ": " << lines[n];
    }
}

TEST_F(LogTest, RelativeFileNameLiesBesideTheSettingsFile) {
    CreateLogging(4, [](CSettings& s) { s.m_strLogFile = "VomarLog.Txt"; });
    for (int i = 0; i < 5; ++i)
        Feed(201, 'r');
    WaitForLog();
    EXPECT_EQ(Lines(ReadFile(m_dir / "VomarLog.Txt")).size(), 4u);
    m_pCapture->OnClose();
    EXPECT_EQ(Lines(ReadFile(m_dir / "VomarLog.Txt")).size(), 5u);
    EXPECT_FALSE(std::filesystem::exists("VomarLog.Txt"));
}

// With log on trigger alone, a triggered capture longer than a buffer is
// logged whole: every buffer that fills while it runs, then the rest at the
// stop match.
TEST_F(LogTest, TriggeredCaptureLongerThanABufferIsLoggedWhole) {
    CreateLogging(8, [](CSettings& s) {
        s.m_bLogOnOverflow = 0;
        s.m_bLogOnTrigger = 1;
        s.m_bTriggerEnabled = 1;
        s.m_nTriggerPort = 201;
        s.m_strStartSeq = "53 54";
        s.m_strStopSeq = "0D 0A";
    });
    // Noise before the start and after the stop is not logged.
    FeedText(201, "..................");
    const std::string strCapture = "ST0123456789abcdefghij\r\n";
    FeedText(201, strCapture);
    FeedText(201, "after the stop");
    m_pCapture->OnClose();
    const std::vector<std::string> lines = Lines(ReadLog());
    std::vector<std::string> logged;
    std::vector<std::string> expected;
    for (const std::string& strLine : lines)
        logged.push_back(strLine.substr(0, strLine.find(';')));
    for (unsigned char c : strCapture)
        expected.push_back(FormatValue(0, c));
    EXPECT_EQ(logged, expected);
    ASSERT_EQ(lines.size(), strCapture.size());
    EXPECT_EQ(lines[8].substr(0, 9), "36 ;00000");
}

TEST_F(LogTest, ClearCaptureLetsTheWriterFinishFirst) {
    CreateLogging(4096);
    m_host.m_checked[ID_CAPTURE_STOP] = true;
    for (int i = 0; i < 4097; ++i)
        Feed(201, 'q');
    m_pCapture->OnClearCapture();
    EXPECT_EQ(State().m_pLogWriter, nullptr);
    // The full buffer, and the record the clear discarded.
    EXPECT_EQ(Lines(ReadLog()).size(), 4097u);
}

namespace {

struct SLogged {
    int nValue;
    int nIndex;
    int nPort;
};

// Each line of the log starts with the record's value, its index and its
// port, in this order.
void ExpectLogged(const std::vector<std::string>& lines, const std::vector<SLogged>& expected) {
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t n = 0; n < lines.size(); ++n) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%X ;%05d;%d;", expected[n].nValue, expected[n].nIndex,
                      expected[n].nPort);
        ASSERT_EQ(lines[n].rfind(prefix, 0), 0u) << n << ": " << lines[n];
    }
}

} // namespace

// With logging on a full buffer, the records that leave the capture without
// filling one are logged as well, at the moment they leave, so the log holds
// the whole session; no record is logged twice, whatever leaves or fills
// after it.
TEST_F(LogTest, RecordsLeavingWithoutAFullBufferAreLoggedOnceWhenTheyLeave) {
    // The layout switch and the port settings dialog: the ports close, the
    // capture state is applied again.
    auto restart = [this] {
        m_pCapture->ClosePorts();
        m_host.ClearView(false);
        m_pCapture->RefillView();
        m_pCapture->UpdateCaptureState();
    };
    const struct {
        const char* pszWay;
        std::function<void()> leave;
        // Gets the capture going again afterwards; none after closing.
        std::function<void()> resume;
    } cases[] = {
        {"stop", [this] { SetStopped(true); },
         // A layout switch while stopped, then the capture on again.
         [&] {
             restart();
             SetStopped(false);
         }},
        {"restart", restart, [] {}},
        {"clear capture", [this] { m_pCapture->OnClearCapture(); }, [] {}},
        {"save",
         [this] {
             m_pCapture->DrainIntake();
             m_pCapture->OnCaptureSaved();
         },
         [] {}},
        {"quit", [this] { m_pCapture->OnClose(); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWay);
        std::filesystem::remove(m_dir / "log.txt");
        CreateLogging(8);
        SetStopped(false);
        // Two full buffers and four records more.
        std::vector<SLogged> sent;
        auto feed = [&](int nRecords) {
            for (int i = 0; i < nRecords; ++i) {
                const int k = static_cast<int>(sent.size());
                const int nIndex = m_pCapture->GetCount() % 8;
                Feed(201 + (k & 1), 'A' + k % 26, 1'000'001 + k);
                sent.push_back({'A' + k % 26, nIndex, 201 + (k & 1)});
            }
        };
        feed(20);
        c.leave();
        WaitForLog();
        ExpectLogged(Lines(ReadLog()), sent);
        if (c.resume) {
            c.resume();
            EXPECT_EQ(m_pCapture->GetCount(), 0);
            // Another full buffer and two records, logged on closing.
            feed(10);
            m_pCapture->OnClose();
            ExpectLogged(Lines(ReadLog()), sent);
        }
        m_host.Pump();
        m_pCapture.reset();
    }
}

TEST_F(LogTest, RunsThatNeverFillABufferStillLeaveALog) {
    CreateLogging(8);
    SetStopped(false);
    FeedText(201, "abc");
    SetStopped(true);
    SetStopped(false);
    FeedText(202, "de");
    m_pCapture->OnClose();
    ExpectLogged(Lines(ReadLog()),
                 {{'a', 0, 201}, {'b', 1, 201}, {'c', 2, 201}, {'d', 0, 202}, {'e', 1, 202}});
}

// A loaded capture file is no part of the session: it is never logged.
TEST_F(LogTest, LoadedRecordsAreNotLogged) {
    CreateLogging(8);
    SetStopped(false);
    FeedText(201, "ab");
    m_pCapture->DiscardCapture();
    ComRecord* pBuffer = m_pCapture->GetCurrentBuffer();
    for (int i = 0; i < 3; ++i)
        pBuffer[i].value = static_cast<int16_t>('x' + i);
    m_pCapture->SetLoadedCount(3);
    m_pCapture->UpdateCaptureState();
    FeedText(202, "c");
    m_pCapture->OnClose();
    ExpectLogged(Lines(ReadLog()), {{'a', 0, 201}, {'b', 1, 201}, {'c', 0, 202}});
}
