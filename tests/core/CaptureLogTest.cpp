#include "CaptureFixture.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace {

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
    void CreateLogging(int nBuffer) {
        Create([&](CSettings& s) {
            s.m_nMaxBuffer = nBuffer;
            s.m_bLoggingEnable = 1;
            s.m_bLogOnOverflow = 1;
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
    m_pCapture->OnClose();
    const std::vector<std::string> lines = Lines(ReadLog());
    ASSERT_EQ(lines.size(), 3u * 8192);
    for (int n = 0; n < 3 * 8192; ++n) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%X ;%05d;%d;", 'A' + n / 8192, n % 8192,
                      201 + (n & 1));
        ASSERT_EQ(lines[static_cast<size_t>(n)].rfind(expected, 0), 0u)
            << n << ": " << lines[static_cast<size_t>(n)];
    }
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
    m_pCapture->m_nLogBacklogLimit = 8192;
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
        while (!bDone) {
            const ssize_t n = ::read(fdRead, chunk, sizeof chunk);
            if (n > 0)
                strRead.append(chunk, static_cast<size_t>(n));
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
    const std::vector<std::string> lines = Lines(strRead);
    ASSERT_EQ(lines.size(), 2u * 4096);
    EXPECT_EQ(lines.front().substr(0, 3), "41 ");
    EXPECT_EQ(lines.back().substr(0, 3), "42 ");
}

TEST_F(LogTest, LogFileInAMissingDirectoryIsQuietAndCaptureGoesOn) {
    Create([&](CSettings& s) {
        s.m_nMaxBuffer = 8;
        s.m_bLoggingEnable = 1;
        s.m_bLogOnOverflow = 1;
        s.m_strLogFile = (m_dir / "missing" / "log.txt").string();
    });
    for (int i = 0; i < 100; ++i)
        Feed(201, 'a');
    m_pCapture->OnTimer();
    m_pCapture->OnClose();
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_TRUE(m_host.m_texts.empty());
    EXPECT_EQ(m_pCapture->m_nCount, 4);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
}

TEST_F(LogTest, ClearCaptureLetsTheWriterFinishFirst) {
    CreateLogging(4096);
    m_host.m_checked[ID_CAPTURE_STOP] = true;
    for (int i = 0; i < 4097; ++i)
        Feed(201, 'q');
    m_pCapture->OnClearCapture();
    EXPECT_EQ(m_pCapture->m_pLogWriter, nullptr);
    EXPECT_EQ(Lines(ReadLog()).size(), 4096u);
}
