/*
 * Checks the log on three levels: the exact bytes of one line, the grouping of lines into blocks
 * handed to a write callback, and the appending of records to a real file. The line formatter also
 * builds the expected text for the other two levels, so its own tests compare with literal
 * strings. The block and file functions return how many records were written, and that count has
 * to agree with the output when a stop request, a failing write or a full disk ends the run early.
 */
#include "core/LogFile.h"
#include "records/ValueCodes.h"
#include "render/ValueFormat.h"
#include "tests/support/CSmallTmpfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Takes plain integers and narrows them to the record's field types. The value is wider than a
// byte because event codes lie above 255.
ComRecord Record(int value, int index, int port, int mode, int timeBase, int64_t delta,
                 int64_t sinceStart) {
    ComRecord r;
    r.value = static_cast<int16_t>(value);
    r.index = index;
    r.port = static_cast<uint8_t>(port);
    r.displayMode = static_cast<uint8_t>(mode);
    r.timeBase = static_cast<uint8_t>(timeBase);
    r.delta = delta;
    r.sinceStart = sinceStart;
    return r;
}

std::string Line(const ComRecord& r, int64_t llFrequency) {
    std::string s;
    AppendLogLine(s, r, llFrequency);
    return s;
}

// Binary mode keeps CR LF as it is, since the tests compare whole files byte by byte.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directory.
        m_dir = std::filesystem::temp_directory_path() /
                ("vomar-logfile-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

} // namespace

TEST(LogLine, FieldsToTheByte) {
    struct Case {
        ComRecord record;
        int64_t llFrequency;
        std::string strLine;
    };
    // Ticks are divided by the frequency: 3'723'004'000'000 at 1'000'000'000 per second is
    // 3723.004 s, shown as 1:02:03.004. The delta is cut to whole units of the time base, so 42 ns
    // in microseconds gives 0. The index is padded to five digits but never shortened, so 123456
    // is printed in full.
    const Case cases[] = {
        {Record('A', 12, 2, 0, 2, 5, 1234), 1000,
         "41 ;00012;2;Hexadezimal;1 ms;5;   0:00:01.234\r\n"},
        {Record('A', 0, 1, 1, 2, 7'000'000, 3'723'004'000'000LL), 1'000'000'000,
         "41 ;00000;1;Reine Hexanzeige;1 ms;7;   1:02:03.004\r\n"},
        {Record('A', 123456, 1, 2, 4, 2000, 0), 1000,
         "A;123456;1;ASCII;1 Sec.;2;   0:00:00.000\r\n"},
        // The time base names carry the micro sign as one Windows-1252 byte.
        {Record(0x7E, 99999, 3, 0, 0, 42, 1), 1'000'000'000,
         "7E ;99999;3;Hexadezimal;\xB5s;0;   0:00:00.000\r\n"},
        // A mode that is none of the three takes the ASCII word.
        {Record('A', 5, 1, 9, 2, 1, 1), 1000, ";00005;1;ASCII;1 ms;1;   0:00:00.001\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Line(c.record, c.llFrequency), c.strLine);
}

TEST(LogLine, EventRecordIsLoggedWithItsMarker) {
    const ComRecord r = Record(VALUE_FRAMING, 3, 2, 0, 2, 0, 0);
    const std::string strLine = Line(r, 1000);
    const std::string strMarker = FormatValue(0, VALUE_FRAMING);
    // With an empty marker the comparison below could pass on a line that lacks its value field.
    ASSERT_FALSE(strMarker.empty());
    EXPECT_EQ(strLine, strMarker + ";00003;2;Hexadezimal;1 ms;0;   0:00:00.000\r\n");
}

TEST(LogLine, AsciiModeShowsTheCharacterOrItsName) {
    EXPECT_EQ(Line(Record('z', 1, 1, 2, 2, 0, 0), 1000).substr(0, 2), "z;");
    const std::string strCr = Line(Record('\r', 1, 1, 2, 2, 0, 0), 1000);
    EXPECT_EQ(strCr.substr(0, strCr.find(';')), FormatValue(2, '\r'));
}

TEST(LogBlocks, FirstLineThenBlocksOfFiveHundred) {
    // The first record is written alone, then up to 500 at a time: 1200 records give 1 + 500 + 500
    // + 199. No records means no write at all.
    const struct {
        int nRecords;
        std::vector<int> blocks;
    } cases[] = {
        {1, {1}},
        {2, {1, 1}},
        {501, {1, 500}},
        {502, {1, 500, 1}},
        {1001, {1, 500, 500}},
        {1200, {1, 500, 500, 199}},
        {0, {}},
    };
    for (const auto& c : cases) {
        std::vector<ComRecord> records(static_cast<size_t>(c.nRecords));
        // Index and time differ from record to record, so a lost, repeated or swapped line changes
        // the joined text.
        for (int i = 0; i < c.nRecords; ++i)
            records[static_cast<size_t>(i)] = Record('0' + i % 10, i, 1, 0, 2, 0, i);
        std::vector<int> blocks;
        std::string strAll;
        std::atomic<bool> bStop{false};
        const int nWritten = WriteLogBlocks(
            records.data(), c.nRecords, 1000, bStop, [&](const std::string& strBlock) {
                // A log line contains one LF, so counting them gives the number of records in the
                // block.
                blocks.push_back(
                    static_cast<int>(std::count(strBlock.begin(), strBlock.end(), '\n')));
                strAll += strBlock;
                return true;
            });
        EXPECT_EQ(nWritten, c.nRecords);
        EXPECT_EQ(blocks, c.blocks) << c.nRecords;
        std::string strExpected;
        for (const ComRecord& r : records)
            AppendLogLine(strExpected, r, 1000);
        EXPECT_EQ(strAll, strExpected);
    }
}

TEST(LogBlocks, StopRequestEndsBeforeTheNextRecordAndKeepsWhatWasGathered) {
    std::vector<ComRecord> records(1200, Record('A', 0, 1, 0, 2, 0, 0));
    std::atomic<bool> bStop{false};
    std::vector<int> blocks;
    // The request arrives while the second block is being written.
    const int nWritten =
        WriteLogBlocks(records.data(), 1200, 1000, bStop, [&](const std::string& strBlock) {
            blocks.push_back(static_cast<int>(std::count(strBlock.begin(), strBlock.end(), '\n')));
            if (blocks.size() == 2)
                bStop = true;
            return true;
        });
    // The block being written when the request arrives still counts, so the result is 1 + 500 =
    // 501, and the other 699 records are left.
    EXPECT_EQ(blocks, (std::vector<int>{1, 500}));
    EXPECT_EQ(nWritten, 501);

    // With the request already set, not even the single first line is written.
    bStop = true;
    blocks.clear();
    EXPECT_EQ(WriteLogBlocks(records.data(), 1200, 1000, bStop,
                             [&](const std::string&) {
                                 blocks.push_back(0);
                                 return true;
                             }),
              0);
    EXPECT_TRUE(blocks.empty());
}

TEST(LogBlocks, FailingWriteEndsTheRun) {
    std::vector<ComRecord> records(1200, Record('A', 0, 1, 0, 2, 0, 0));
    std::atomic<bool> bStop{false};
    int nCalls = 0;
    // The callback accepts the first block and refuses the second.
    const int nWritten = WriteLogBlocks(records.data(), 1200, 1000, bStop,
                                        [&](const std::string&) { return ++nCalls < 2; });
    EXPECT_EQ(nCalls, 2);
    // Only the accepted block counts: the 500 records of the refused one are not reported, and no
    // third write is tried.
    EXPECT_EQ(nWritten, 1);
}

TEST_F(LogFileTest, AppendsToTheEndAndNeverTruncates) {
    const auto path = m_dir / "log.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "kept\r\n";
    }
    std::vector<ComRecord> first{Record('A', 0, 1, 0, 2, 0, 0), Record('B', 1, 2, 2, 2, 3, 4)};
    std::vector<ComRecord> second{Record('C', 0, 1, 1, 6, 0, 0)};
    std::atomic<bool> bStop{false};
    // Starts at a value that is not success, so the 0 checked below must have been set by the
    // call.
    int nError = -1;
    EXPECT_EQ(AppendLogRecords(path.string(), first.data(), 2, 1000, bStop, nError), 2);
    EXPECT_EQ(nError, 0);
    EXPECT_EQ(AppendLogRecords(path.string(), second.data(), 1, 1000, bStop, nError), 1);
    EXPECT_EQ(nError, 0);
    std::string strExpected = "kept\r\n";
    AppendLogLine(strExpected, first[0], 1000);
    AppendLogLine(strExpected, first[1], 1000);
    AppendLogLine(strExpected, second[0], 1000);
    EXPECT_EQ(ReadFile(path), strExpected);
}

TEST_F(LogFileTest, FileThatCannotBeOpenedGivesItsReason) {
    std::filesystem::create_directories(m_dir / "a-directory");
    const struct {
        std::filesystem::path path;
        int nError;
    } cases[] = {
        {m_dir / "no-such-dir" / "log.txt", ENOENT},
        {m_dir / "a-directory", EISDIR},
    };
    std::vector<ComRecord> records{Record('A', 0, 1, 0, 2, 0, 0)};
    std::atomic<bool> bStop{false};
    for (const auto& c : cases) {
        // Reset for each case, so the reason found afterwards comes from this call and not from
        // the case before.
        int nError = 0;
        EXPECT_EQ(AppendLogRecords(c.path.string(), records.data(), 1, 1000, bStop, nError), 0);
        EXPECT_EQ(nError, c.nError) << c.path;
    }
    // A failed open leaves nothing behind: the missing parent directory is not created.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "no-such-dir"));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / "a-directory"));
}

TEST_F(LogFileTest, ALogEndingMidLineIsCutBackBeforeAppending) {
    const auto path = m_dir / "log.txt";
    {
        std::ofstream out(path, std::ios::binary);
        // The second line breaks off inside its time field and has no line end. Appending directly
        // would join the new record to it, so the file is first cut back to just after "whole".
        out << "whole\r\n2F ;00034;1;Hexadezimal;ms;   0:00:0";
    }
    std::vector<ComRecord> records{Record('A', 0, 1, 0, 2, 0, 0)};
    std::atomic<bool> bStop{false};
    int nError = -1;
    EXPECT_EQ(AppendLogRecords(path.string(), records.data(), 1, 1000, bStop, nError), 1);
    EXPECT_EQ(nError, 0);
    std::string strExpected = "whole\r\n";
    AppendLogLine(strExpected, records[0], 1000);
    EXPECT_EQ(ReadFile(path), strExpected);
}

TEST_F(LogFileTest, FullDiskCutsTheBrokenBlockOffAndGivesItsReason) {
    // Each line takes at least 47 bytes, so 5000 records need over 230'000 bytes and cannot fit
    // into 64k, while the first blocks do.
    CSmallTmpfs disk("64k");
    // Without such a file system the test is skipped rather than failed.
    if (!disk.Ok())
        GTEST_SKIP() << "no small file system to fill: " << disk.Reason();
    const auto path = disk.Dir() / "log.txt";
    std::vector<ComRecord> records;
    for (int i = 0; i < 5000; ++i)
        records.push_back(Record('A' + i % 26, i, 1 + i % 2, 0, 2, 1000 * i, 1000 * i));
    std::atomic<bool> bStop{false};
    int nError = 0;
    const int nWritten = AppendLogRecords(path.string(), records.data(), 5000, 1000, bStop, nError);
    EXPECT_EQ(nError, ENOSPC);
    // Both bounds are needed: some blocks must have reached the disk and a later one must have
    // failed, or the cut would not be tested.
    ASSERT_GT(nWritten, 0);
    ASSERT_LT(nWritten, 5000);
    // Exactly the lines reported written, each whole.
    std::string strExpected;
    for (int i = 0; i < nWritten; ++i)
        AppendLogLine(strExpected, records[static_cast<size_t>(i)], 1000);
    // The part of the failed block that still found room must be gone, so the file ends with the
    // last record counted in nWritten.
    EXPECT_EQ(ReadFile(path), strExpected);
}
