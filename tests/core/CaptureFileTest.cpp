/*
 * Checks how captured port records are saved as text or binary files, read back, and screened for
 * damage. Expected results are compared down to exact bytes, record counts, or the stage, errno
 * and path held in CCaptureFileError. Tests built on CaptureFileTest work on real files in a
 * scratch folder of their own. The others need no file at all, or mount a small file system to
 * fill. Most tests walk a table of cases, with SCOPED_TRACE or a streamed name telling which row
 * failed.
 */
#include "core/CaptureFile.h"
#include "core/CaptureRecordCheck.h"
#include "records/ValueCodes.h"
#include "render/ValueFormat.h"
#include "tests/core/PortRecord.h"
#include "tests/support/COutsideFiles.h"
#include "tests/support/CSmallTmpfs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives a test its own scratch folder, made before the body runs and removed after it, so files
// such as t.TXT from one test are never seen by another.
class CaptureFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // buffer and why m_dir is taken from the string only afterwards. If it fails, the ASSERT
        // ends SetUp with m_dir still empty, and gtest skips the test body.
        std::string strTemplate = (fs::temp_directory_path() / "vomar-capfile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
        m_dir = strTemplate;
    }
    void TearDown() override {
        // The error_code overload does not throw on a file system error, so a folder that cannot
        // be removed does not turn a passed test into a failed one.
        std::error_code error;
        fs::remove_all(m_dir, error);
    }
    std::string Path(const std::string& strName) const { return (m_dir / strName).string(); }
    // A file that cannot be opened reads as an empty string, so a caller who expects empty text
    // has to check the file's existence separately.
    static std::string ReadFile(const std::string& strPath) {
        std::ifstream in(strPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteBytes(const std::string& strPath, const std::string& strBytes) {
        // The stream is a temporary, destroyed at the end of the statement, so the bytes are
        // flushed and the file closed before a reader opens it. Older contents are truncated.
        std::ofstream(strPath, std::ios::binary) << strBytes;
    }
    std::string SaveText(const std::vector<ComRecord>& records) {
        CCaptureFileError error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // do not compile in a function that returns a string. After a failed write the caller
        // still compares whatever the file holds.
        EXPECT_TRUE(WriteCaptureText(Path("t.TXT"), records, error)) << error.m_nError;
        return ReadFile(Path("t.TXT"));
    }

    fs::path m_dir;
};

// Only a dot after the last slash starts an extension, so "/data.old/Messung" stays whole. Only
// the last such dot counts, so "a.b.txt" gives "a.b", and a name that is nothing but an extension
// leaves just the folder with its slash.
TEST(CaptureBaseNameTest, TitleUpToTheLastDotOfTheFileName) {
    struct Case {
        const char* pszChosen;
        const char* pszBase;
    };
    for (const Case& c :
         {Case{"/data/Messung.txt", "/data/Messung"}, Case{"/data/Messung.TXT", "/data/Messung"},
          Case{"/data/Messung", "/data/Messung"}, Case{"/data/a.b.txt", "/data/a.b"},
          Case{"/data.old/Messung", "/data.old/Messung"}, Case{"/data/.txt", "/data/"},
          Case{"Messung.txt", "Messung"}}) {
        EXPECT_EQ(CaptureBaseName(c.pszChosen), c.pszBase) << c.pszChosen;
    }
}

// Both lines of a pair have the same width: a record is rendered on its own port's line, and the
// other line gets as many blanks. Changing any rendering's width therefore changes both lines.
TEST_F(CaptureFileTest, TextFileLaysOutLinePairsWithCrLf) {
    struct Case {
        const char* pszName;
        std::vector<ComRecord> records;
        std::string strText;
    };
    std::vector<ComRecord> twentyTwo(22, PortRecord(0x41, 1));
    // The 22nd record differs from the 21 before it, so the expected text shows that this very
    // record opened the second pair.
    twentyTwo[21].value = 0x42;
    const std::string strFirstLine = "Com1: " + [] {
        std::string s;
        for (int i = 0; i < 21; ++i)
            s += "41 ";
        return s;
    }();
    // The blanks follow from the rendering widths. In the first case "41 ", "42 " and "<CR >" take
    // 3 + 3 + 5 = 11 columns. In the second, "41 ", "42 ", "x" and "0D " take 3 + 3 + 1 + 3 = 10,
    // so five blanks stand between 41 and 0D: one of its own, three under "42 " and one under "x".
    const Case cases[] = {
        {"three records of the first interface",
         {PortRecord(65, 1), PortRecord(66, 1), PortRecord(13, 1)},
         "Com1: 41 42 <CR >\r\nCom2: " + std::string(11, ' ') + "\r\n"},
        {"interleaved ports keep their columns",
         {PortRecord(65, 1), PortRecord(66, 2), PortRecord('x', 2, DISPLAY_ASCII),
          PortRecord(13, 1, DISPLAY_PURE_HEX)},
         "Com1: 41     0D \r\nCom2:    42 x   \r\n"},
        {"21 renderings fill a line, the 22nd starts a new pair", twentyTwo,
         strFirstLine + "\r\nCom2: " + std::string(63, ' ') + "\r\nCom1: 42 \r\nCom2:    \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(SaveText(c.records), c.strText);
    }
    // Six characters of "Com1: " plus 21 renderings of three make 6 + 63 = 69, which guards the
    // helper string the third case is built from.
    EXPECT_EQ(strFirstLine.size(), 69u);
}

TEST_F(CaptureFileTest, EmptyCaptureGivesTwoEmptyFiles) {
    CCaptureFileError error;
    // Older contents are replaced, not kept.
    WriteBytes(Path("e.BIN"), "old");
    WriteBytes(Path("e.TXT"), "old");
    ASSERT_TRUE(WriteCaptureBinary(Path("e.BIN"), {}, error));
    ASSERT_TRUE(WriteCaptureText(Path("e.TXT"), {}, error));
    EXPECT_EQ(fs::file_size(Path("e.BIN")), 0u);
    EXPECT_EQ(fs::file_size(Path("e.TXT")), 0u);
}

TEST_F(CaptureFileTest, BinaryFileRoundTripsRecordForRecord) {
    // Every field at its extremes and in between, more records than one
    // block of the writer, so block edges are crossed.
    std::vector<ComRecord> records;
    // The divisors 3, 5, 2 and 7 differ so that the extremes of the fields fall together in
    // changing combinations. The narrow fields wrap through their casts on purpose, while i * 7919
    // stays below 2^31 up to the last i, so the index arithmetic does not overflow.
    for (int i = 0; i < 70000; ++i) {
        ComRecord r;
        r.value =
            static_cast<int16_t>(i % 3 == 0 ? std::numeric_limits<int16_t>::min() + i : 9015 - i);
        r.index = i % 5 == 0 ? std::numeric_limits<int32_t>::min() : i * 7919;
        r.displayMode = static_cast<uint8_t>(i);
        r.timeBase = static_cast<uint8_t>(255 - i);
        r.port = static_cast<uint8_t>(i >> 3);
        r.firstPort = static_cast<uint8_t>(i >> 5);
        r.secondPort = static_cast<uint8_t>(i * 3);
        r.delta = i % 2 ? std::numeric_limits<int64_t>::min() + i : -int64_t{i} * 1000003;
        r.sinceStart = i % 7 ? std::numeric_limits<int64_t>::max() - i : int64_t{i} << 40;
        records.push_back(r);
    }
    CCaptureFileError error;
    ASSERT_TRUE(WriteCaptureBinary(Path("r.BIN"), records, error));
    // The file is records and nothing else: no header and no padding, so its size alone gives the
    // record count.
    ASSERT_EQ(fs::file_size(Path("r.BIN")), records.size() * kComRecordSize);
    std::vector<ComRecord> loaded(records.size());
    CCaptureReadResult result;
    ASSERT_TRUE(ReadCaptureBinary(Path("r.BIN"), loaded, result, error));
    EXPECT_EQ(result.nRecords, records.size());
    EXPECT_EQ(result.nLeftOut, 0u);
    for (size_t i = 0; i < records.size(); ++i)
        ASSERT_TRUE(SameRecordFields(records[i], loaded[i])) << "record " << i;
}

// A record takes 32 bytes, and one that has merely started counts as a whole. 330 bytes are 10 *
// 32 + 10, hence 11 records; with room for 4, the other 7 are reported in nLeftOut and the call
// still succeeds.
TEST_F(CaptureFileTest, ReadingCountsStartedRecordsAndStopsAtTheBuffersEnd) {
    // Record i carries value i, index 1000 + i, so each can be told apart.
    std::string strTen;
    for (int i = 0; i < 10; ++i) {
        uint8_t bytes[kComRecordSize];
        ComRecord r = PortRecord(i, 1);
        r.index = 1000 + i;
        r.sinceStart = -1;
        WriteComRecord(r, bytes);
        strTen.append(reinterpret_cast<const char*>(bytes), kComRecordSize);
    }
    struct Case {
        const char* pszName;
        size_t nBytes;    // of strTen plus a tail of 0xFF bytes
        size_t nCapacity; // of the buffer
        size_t nRecords;
        uint64_t nLeftOut;
    };
    for (const Case& c : {Case{"320 bytes are ten records", 320, 100, 10, 0},
                          Case{"a partial last record still counts", 330, 100, 11, 0},
                          Case{"more records than the buffer holds", 330, 4, 4, 7},
                          Case{"exactly full", 320, 10, 10, 0}, Case{"no room at all", 64, 0, 0, 2},
                          Case{"an empty file", 0, 8, 0, 0}}) {
        SCOPED_TRACE(c.pszName);
        // Up to 320 bytes come from the ten real records, and what is still missing is filled with
        // 0xFF. For 330 that is a ten-byte tail; for 64 or 0 the tail is empty.
        std::string strBytes = strTen.substr(0, std::min<size_t>(c.nBytes, 320));
        strBytes.append(c.nBytes - strBytes.size(), '\xFF');
        WriteBytes(Path("l.BIN"), strBytes);
        // A guard record after the buffer shows any write beyond its end.
        std::vector<ComRecord> buffer(c.nCapacity + 1, PortRecord(0x5A5A, 9));
        CCaptureReadResult result;
        CCaptureFileError error;
        // The span ends one element before the vector does, so the reader is told of c.nCapacity
        // records and the guard lies just past them.
        ASSERT_TRUE(ReadCaptureBinary(
            Path("l.BIN"), std::span<ComRecord>(buffer.data(), c.nCapacity), result, error));
        EXPECT_EQ(result.nRecords, c.nRecords);
        EXPECT_EQ(result.nLeftOut, c.nLeftOut);
        EXPECT_EQ(buffer[c.nCapacity].value, 0x5A5A);
        EXPECT_EQ(buffer[c.nCapacity].port, 9);
        // Capped at ten because an eleventh record comes from the 0xFF tail and does not follow
        // the i and 1000 + i pattern.
        for (size_t i = 0; i < std::min<size_t>(c.nRecords, 10); ++i) {
            EXPECT_EQ(buffer[i].value, static_cast<int>(i));
            EXPECT_EQ(buffer[i].index, static_cast<int>(1000 + i));
            EXPECT_EQ(buffer[i].sinceStart, -1);
        }
        if (c.nRecords == 11) {
            // Ten bytes of 0xFF, the missing 22 as zero.
            EXPECT_EQ(buffer[10].value, -1);
            EXPECT_EQ(buffer[10].index, -1);
            EXPECT_EQ(buffer[10].displayMode, 0xFF);
            EXPECT_EQ(buffer[10].timeBase, 0xFF);
            EXPECT_EQ(buffer[10].port, 0);
            EXPECT_EQ(buffer[10].secondPort, 0);
            EXPECT_EQ(buffer[10].delta, 0);
            EXPECT_EQ(buffer[10].sinceStart, 0);
        }
    }
}

// A folder opened for reading is the odd case: on Linux a plain read-only open of it succeeds, yet
// the reader has to report EISDIR at the Open stage, just as the writer does.
TEST_F(CaptureFileTest, OpenFailuresNameTheFileAndKeepErrno) {
    fs::create_directory(Path("folder.BIN"));
    struct Case {
        const char* pszName;
        std::string strPath;
        bool bWrite;
        int nError;
    };
    for (const Case& c : {Case{"missing file", Path("missing.BIN"), false, ENOENT},
                          Case{"missing folder", Path("none/x.BIN"), true, ENOENT},
                          Case{"a folder read", Path("folder.BIN"), false, EISDIR},
                          Case{"a folder written", Path("folder.BIN"), true, EISDIR}}) {
        SCOPED_TRACE(c.pszName);
        CCaptureFileError error;
        const std::vector<ComRecord> records(3, PortRecord(65, 1));
        if (c.bWrite) {
            EXPECT_FALSE(WriteCaptureBinary(c.strPath, records, error));
        } else {
            std::vector<ComRecord> buffer(4);
            CCaptureReadResult result;
            EXPECT_FALSE(ReadCaptureBinary(c.strPath, buffer, result, error));
            EXPECT_EQ(result.nRecords, 0u);
        }
        EXPECT_EQ(error.m_eStage, CCaptureFileError::Open);
        EXPECT_EQ(error.m_nError, c.nError);
        EXPECT_EQ(error.m_strPath, c.strPath);
    }
}

// Opening a FIFO for reading normally waits for a writer, and a device like this never reaches an
// end, so a reader that did not refuse them would hang the test rather than fail it. No system
// call fails for these two, so m_nError is 0 and the stage alone tells the reason.
TEST_F(CaptureFileTest, OnlyARegularFileIsReadAndNoneBlocks) {
    COutsideFiles outside(m_dir, "X.BIN", "Zero.BIN", "Folder.BIN");
    ASSERT_TRUE(outside.Ok());
    const struct {
        const char* pszName;
        fs::path path;
        CCaptureFileError::EStage eStage;
        int nError;
    } cases[] = {
        {"a FIFO no one writes", outside.Fifo(), CCaptureFileError::NotRegular, 0},
        {"a link to an endless device", outside.Zero(), CCaptureFileError::NotRegular, 0},
        {"a folder", outside.Folder(), CCaptureFileError::Open, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<ComRecord> buffer(4);
        CCaptureReadResult result;
        CCaptureFileError error;
        EXPECT_FALSE(ReadCaptureBinary(c.path.string(), buffer, result, error));
        EXPECT_EQ(error.m_eStage, c.eStage);
        EXPECT_EQ(error.m_nError, c.nError);
        EXPECT_EQ(error.m_strPath, c.path.string());
        EXPECT_EQ(result.nRecords, 0u);
        EXPECT_EQ(result.nLeftOut, 0u);
    }
}

TEST(CaptureRecordCheckTest, DropsWhatNoCaptureCanHoldAndCountsItByFault) {
    // Ticks per second, so one tick is a nanosecond here and a millisecond of the clock is
    // 1'000'000 ticks.
    constexpr int64_t kFrequency = 1'000'000'000;
    // The first tick whose clock reading wraps: 2^32 ms.
    constexpr int64_t kWrap = (int64_t{1} << 32) * 1'000'000;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // By default the record belongs to a COM1/COM2 capture, and its port must equal one of those
    // two numbers. Rows that pass nFirst and nSecond change the pair itself: port 149 matches its
    // own pair and is still refused, so matching alone is not enough.
    auto make = [](int nValue, int nPort, int64_t llDelta, int64_t llSince, int nFirst = 1,
                   int nSecond = 2) {
        ComRecord r = PortRecord(nValue, static_cast<uint8_t>(nPort));
        r.firstPort = static_cast<uint8_t>(nFirst);
        r.secondPort = static_cast<uint8_t>(nSecond);
        r.delta = llDelta;
        r.sinceStart = llSince;
        return r;
    };
    const struct {
        const char* pszName;
        ComRecord record;
        char cFault; // '-' kept, else P port, V value, T time
    } cases[] = {
        {"a byte on the first interface", make('A', 1, 5, 9), '-'},
        {"a line event on the second", make(VALUE_BREAK, 2, 0, 0), '-'},
        {"the last line event code", make(VALUE_TX_FULL, 2, 0, 0), '-'},
        {"other interfaces of their own", make(0, 4, 7, 7, 3, 4), '-'},
        {"the last time the clock shows", make(255, 1, 0, kWrap - 1), '-'},
        {"port 0", make('A', 0, 0, 0), 'P'},
        {"port 3 of a COM1/COM2 capture", make('A', 3, 0, 0), 'P'},
        {"port 255", make('A', 255, 0, 0), 'P'},
        {"an interface beyond COM127", make('A', 149, 0, 0, 149, 2), 'P'},
        {"interface number 0", make('A', 0, 0, 0, 0, 2), 'P'},
        {"value 256", make(256, 1, 0, 0), 'V'},
        {"a negative value", make(-1, 1, 0, 0), 'V'},
        {"a code between the line events", make(9009, 2, 0, 0), 'V'},
        {"a code after them", make(9016, 2, 0, 0), 'V'},
        {"a negative interval", make('A', 1, -1, 5), 'T'},
        {"a time of INT64_MIN", make('A', 1, 0, kMin), 'T'},
        {"a time of INT64_MAX", make('A', 1, 0, kMax), 'T'},
        {"a time the clock shows wrapped", make('A', 1, 0, kWrap), 'T'},
        {"an interval longer than the time since start", make('A', 2, 10, 9), 'T'},
    };
    std::vector<ComRecord> records;
    std::string strExpectedKept;
    CDamagedRecords expected;
    // The index carries the row number, so the records left after the drop can be identified. A
    // record counts under one fault only, which is what lets Total() equal the number dropped.
    for (size_t i = 0; i < std::size(cases); ++i) {
        ComRecord r = cases[i].record;
        r.index = static_cast<int32_t>(i);
        records.push_back(r);
        switch (cases[i].cFault) {
        case '-':
            strExpectedKept += std::to_string(i) + ' ';
            break;
        case 'P':
            ++expected.nPort;
            break;
        case 'V':
            ++expected.nValue;
            break;
        case 'T':
            ++expected.nTime;
            break;
        }
    }
    CDamagedRecords damaged;
    // The return value is the number kept, and these stand at the front of the same vector, whose
    // size does not change. Entries from nKept on must not be used as records.
    const size_t nKept = DropDamagedRecords(records, kFrequency, damaged);
    std::string strKept;
    for (size_t i = 0; i < nKept; ++i)
        strKept += std::to_string(records[i].index) + ' ';
    EXPECT_EQ(strKept, strExpectedKept);
    EXPECT_EQ(damaged.nPort, expected.nPort);
    EXPECT_EQ(damaged.nValue, expected.nValue);
    EXPECT_EQ(damaged.nTime, expected.nTime);
    EXPECT_EQ(damaged.Total(), records.size() - nKept);
    // Each row again on its own, since the totals above could match even if two rows swapped
    // faults. The check works in place, so it gets a copy and the table stays untouched.
    for (const auto& c : cases) {
        CDamagedRecords one;
        ComRecord r = c.record;
        EXPECT_EQ(DropDamagedRecords({&r, 1}, kFrequency, one), c.cFault == '-' ? 1u : 0u)
            << c.pszName;
    }
    // A millisecond counter's clock wraps at 2^32 ticks.
    ComRecord r = make('A', 1, 0, int64_t{1} << 32);
    CDamagedRecords slow;
    EXPECT_EQ(DropDamagedRecords({&r, 1}, 1000, slow), 0u);
    EXPECT_EQ(slow.nTime, 1u);
}

TEST_F(CaptureFileTest, UnwritableFolderRefusesTheOpen) {
    // Root writes into any folder whatever its mode, so it gets a file
    // system mounted read-only instead.
    std::unique_ptr<CSmallTmpfs> pDisk;
    // The expected errno depends on the way taken below: EACCES for a folder without write
    // permission, EROFS for a read-only mount. The disk object is declared outside the branch so
    // that it outlives the write.
    std::string strFolder = Path("ro");
    int nExpected = EACCES;
    if (::geteuid() == 0) {
        pDisk = std::make_unique<CSmallTmpfs>("64k");
        if (!pDisk->Ok() ||
            ::mount(nullptr, pDisk->Dir().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            GTEST_SKIP() << "no read-only file system: " << pDisk->Reason();
        strFolder = pDisk->Dir().string();
        nExpected = EROFS;
    } else {
        // The refused open leaves this folder empty, so TearDown can still remove it despite its
        // mode: that takes write permission on the parent only.
        fs::create_directory(strFolder);
        ::chmod(strFolder.c_str(), 0555);
    }
    CCaptureFileError error;
    const std::string strPath = strFolder + "/x.TXT";
    EXPECT_FALSE(WriteCaptureText(strPath, std::vector<ComRecord>(1, PortRecord(65, 1)), error));
    EXPECT_EQ(error.m_eStage, CCaptureFileError::Open);
    EXPECT_EQ(error.m_nError, nExpected);
    EXPECT_EQ(error.m_strPath, strPath);
}

// Both forms must outgrow the 64 KiB disk. In binary, 20000 records take 640,000 bytes. In text,
// 21 records take two lines of 71 bytes, so the whole comes to about 135,000 bytes. Fewer records
// could let the text fit and the write succeed.
TEST(CaptureFileDiskTest, FullDiskEndsPartWayAndKeepsWhatWasWritten) {
    CSmallTmpfs disk("64k");
    if (!disk.Ok())
        GTEST_SKIP() << "no small file system to fill: " << disk.Reason();
    const std::vector<ComRecord> records(20000, PortRecord(65, 1));
    for (bool bText : {false, true}) {
        SCOPED_TRACE(bText ? "text" : "binary");
        const std::string strPath = (disk.Dir() / (bText ? "full.TXT" : "full.BIN")).string();
        CCaptureFileError error;
        const bool bOk = bText ? WriteCaptureText(strPath, records, error)
                               : WriteCaptureBinary(strPath, records, error);
        EXPECT_FALSE(bOk);
        EXPECT_EQ(error.m_eStage, CCaptureFileError::Write);
        EXPECT_EQ(error.m_nError, ENOSPC);
        EXPECT_EQ(error.m_strPath, strPath);
        // What fitted stays: the start of the file is what was produced.
        std::string strWhole;
        (bText ? ProduceCaptureText : ProduceCaptureBinary)(records, [&](std::string_view s) {
            strWhole += s;
            return true;
        });
        // How much fitted is left open, since it depends on the file system and the writer's
        // blocks. The test asks only that something was kept and that it is an exact prefix of the
        // full output.
        std::ifstream in(strPath, std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_GT(kept.str().size(), 0u);
        EXPECT_EQ(kept.str(), strWhole.substr(0, kept.str().size()));
        // Frees the space for the text pass, which would otherwise start on a full disk and keep
        // nothing.
        std::filesystem::remove(strPath);
    }
}

} // namespace
