#include "core/CLogWriterThread.h"
#include "core/LogFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

TEST_F(LogWriterThreadTest, DeletingStopsWithoutWritingWhatWasNotBegun) {
    const std::string strFile = (m_dir / "log.txt").string();
    const auto records = Records(10, 'A');
    {
        CLogWriterThread writer(1000);
        EXPECT_TRUE(writer.Enqueue(strFile, records.data(), 10, 1000));
        // Started and deleted at once: the stop comes before or during the
        // request; either way the thread is gone when the delete returns.
        ASSERT_TRUE(writer.Start(THREAD_PRIORITY_LOWEST));
    }
    const std::string strLog = Read(strFile);
    EXPECT_EQ(strLog, Expected({records}).substr(0, strLog.size()));
}
