#include "core/CLogWriterThread.h"
#include "core/LogFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<ComRecord> Records(int n, char c) {
    std::vector<ComRecord> records(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        records[static_cast<size_t>(i)].value = c;
        records[static_cast<size_t>(i)].index = i;
        records[static_cast<size_t>(i)].port = 1;
        records[static_cast<size_t>(i)].timeBase = 2;
    }
    return records;
}

std::string Expected(const std::vector<std::vector<ComRecord>>& runs) {
    std::string s;
    for (const auto& run : runs)
        for (const ComRecord& r : run)
            AppendLogLine(s, r, 1000);
    return s;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LogWriterThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vomar-logwriter-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

} // namespace

TEST_F(LogWriterThreadTest, RequestsAreWrittenInOrderFromTheirOwnCopies) {
    const std::string strA = (m_dir / "a.txt").string();
    const std::string strB = (m_dir / "b.txt").string();
    auto first = Records(700, 'A');
    const auto second = Records(3, 'B');
    const auto third = Records(1, 'C');
    CLogWriterThread writer(1000);
    // Queued before the thread runs, so all three wait for it.
    EXPECT_TRUE(writer.Enqueue(strA, first.data(), 700, 1000));
    const auto firstCopy = first;
    first.assign(first.size(), ComRecord{}); // the buffer is reused at once
    EXPECT_TRUE(writer.Enqueue(strB, second.data(), 3, 1000));
    EXPECT_TRUE(writer.Enqueue(strA, third.data(), 1, 1000));
    EXPECT_EQ(writer.PendingRecords(), 704);
    ASSERT_TRUE(writer.Start(THREAD_PRIORITY_LOWEST));
    writer.WaitUntilWritten();
    EXPECT_EQ(writer.PendingRecords(), 0);
    EXPECT_EQ(Read(strA), Expected({firstCopy, third}));
    EXPECT_EQ(Read(strB), Expected({second}));
}

TEST_F(LogWriterThreadTest, BacklogLimitTurnsRequestsAwayButNeverTheFirst) {
    const std::string strFile = (m_dir / "log.txt").string();
    const auto big = Records(5000, 'A');
    CLogWriterThread writer(1000);
    // More than the limit on its own, but the writer has nothing waiting.
    EXPECT_TRUE(writer.Enqueue(strFile, big.data(), 5000, 1000));
    EXPECT_FALSE(writer.Enqueue(strFile, big.data(), 1, 1000));
    EXPECT_EQ(writer.PendingRecords(), 5000);
    // A writer that was never started has nothing to wait for.
    writer.WaitUntilWritten();
    EXPECT_FALSE(fs::exists(strFile));
}

TEST_F(LogWriterThreadTest, RefusedRequestsLeaveOneGapLineWhereTheyWouldHaveBeen) {
    const std::string strFile = (m_dir / "gap.txt").string();
    const std::string strOther = (m_dir / "other.txt").string();
    const auto first = Records(3000, 'A');
    const auto refused = Records(700, 'B');
    const auto later = Records(2, 'C');
    CLogWriterThread writer(1000);
    // The writer is not started yet, so the first request stays waiting and
    // the small limit turns the next ones away: two in a row for this file
    // make one gap, one for another file a gap of its own.
    ASSERT_TRUE(writer.Enqueue(strFile, first.data(), 3000, 1000));
    EXPECT_FALSE(writer.Enqueue(strFile, refused.data(), 700, 1000));
    EXPECT_FALSE(writer.Enqueue(strFile, refused.data(), 300, 1000));
    EXPECT_FALSE(writer.Enqueue(strOther, refused.data(), 5, 1000));
    EXPECT_EQ(writer.PendingRecords(), 3000);
    ASSERT_TRUE(writer.Start(THREAD_PRIORITY_LOWEST));
    writer.WaitUntilWritten();
    // Idle again: taken, and written after the gap.
    ASSERT_TRUE(writer.Enqueue(strFile, later.data(), 2, 1000));
    writer.WaitUntilWritten();
    EXPECT_EQ(Read(strFile), Expected({first}) + LogGapLine(1000) + Expected({later}));
    EXPECT_EQ(Read(strOther), LogGapLine(5));
    // No reader of the log takes the gap for a record: a record's line has
    // six ';', the gap line none, and it names the count.
    EXPECT_EQ(LogGapLine(1000).find(';'), std::string::npos);
    EXPECT_NE(LogGapLine(1000).find(" 1000 "), std::string::npos);
    EXPECT_EQ(LogGapLine(1000).substr(LogGapLine(1000).size() - 2), "\r\n");
}

// The stop request as the destructor makes it, without the wait: the test
// decides when the writer may go on.
class CStoppableWriter : public CLogWriterThread {
  public:
    using CLogWriterThread::CLogWriterThread;
    void RequestStop() { m_bStop = true; }
};

TEST_F(LogWriterThreadTest, DeletingStopsWithoutWritingWhatWasNotBegun) {
    // The first request goes into a pipe the test drains: its writer is held
    // in the middle of it, blocked on the full pipe, when the stop comes.
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int fdRead = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fdRead, 0);
    const std::string strFile = (m_dir / "log.txt").string();
    const auto begun = Records(5000, 'A');
    const auto notBegun = Records(10, 'B');
    auto pWriter = std::make_unique<CStoppableWriter>(1000);
    ASSERT_TRUE(pWriter->Enqueue(fifo.string(), begun.data(), 5000, 100000));
    ASSERT_TRUE(pWriter->Enqueue(strFile, notBegun.data(), 10, 100000));
    ASSERT_TRUE(pWriter->Start(THREAD_PRIORITY_LOWEST));

    auto readSome = [&](std::string& strOut) {
        char chunk[65536];
        const ssize_t n = ::read(fdRead, chunk, sizeof chunk);
        if (n > 0)
            strOut.append(chunk, static_cast<size_t>(n));
        return n;
    };
    // Wait for the first line, then for the pipe to stay full.
    std::string strPiped;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (strPiped.empty() && std::chrono::steady_clock::now() < deadline) {
        readSome(strPiped);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(strPiped.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pWriter->RequestStop();
    // Let the writer go on: it finishes the block it was writing and stops
    // before the next record; closing its end of the pipe ends the reads.
    std::thread deleter([&] { pWriter.reset(); });
    for (;;) {
        const ssize_t n = readSome(strPiped);
        if (n == 0)
            break;
        if (n < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    deleter.join();
    ::close(fdRead);

    // Whole lines of the first request, from its start, not all of them;
    // nothing of the second.
    const std::string strAll = Expected({begun});
    EXPECT_EQ(strPiped, strAll.substr(0, strPiped.size()));
    EXPECT_LT(strPiped.size(), strAll.size());
    EXPECT_EQ(strPiped.substr(strPiped.size() - 2), "\r\n");
    EXPECT_FALSE(fs::exists(strFile));
}
