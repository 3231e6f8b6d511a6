#include "core/CaptureFile.h"
#include "render/ValueFormat.h"
#include "tests/core/PortRecord.h"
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

class CaptureFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string strTemplate = (fs::temp_directory_path() / "vomar-capfile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
        m_dir = strTemplate;
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(m_dir, error);
    }
    std::string Path(const std::string& strName) const { return (m_dir / strName).string(); }
    static std::string ReadFile(const std::string& strPath) {
        std::ifstream in(strPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteBytes(const std::string& strPath, const std::string& strBytes) {
        std::ofstream(strPath, std::ios::binary) << strBytes;
    }
    std::string SaveText(const std::vector<ComRecord>& records) {
        CCaptureFileError error;
        EXPECT_TRUE(WriteCaptureText(Path("t.TXT"), records, error)) << error.m_nError;
        return ReadFile(Path("t.TXT"));
    }

    fs::path m_dir;
};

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

TEST_F(CaptureFileTest, TextFileLaysOutLinePairsWithCrLf) {
    struct Case {
        const char* pszName;
        std::vector<ComRecord> records;
        std::string strText;
    };
    std::vector<ComRecord> twentyTwo(22, PortRecord(0x41, 1));
    twentyTwo[21].value = 0x42;
    const std::string strFirstLine = "Com1: " + [] {
        std::string s;
        for (int i = 0; i < 21; ++i)
            s += "41 ";
        return s;
    }();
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
    ASSERT_EQ(fs::file_size(Path("r.BIN")), records.size() * kComRecordSize);
    std::vector<ComRecord> loaded(records.size());
    CCaptureReadResult result;
    ASSERT_TRUE(ReadCaptureBinary(Path("r.BIN"), loaded, result, error));
    EXPECT_EQ(result.nRecords, records.size());
    EXPECT_EQ(result.nLeftOut, 0u);
    for (size_t i = 0; i < records.size(); ++i)
        ASSERT_TRUE(SameRecordFields(records[i], loaded[i])) << "record " << i;
}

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
        std::string strBytes = strTen.substr(0, std::min<size_t>(c.nBytes, 320));
        strBytes.append(c.nBytes - strBytes.size(), '\xFF');
        WriteBytes(Path("l.BIN"), strBytes);
        // A guard record after the buffer shows any write beyond its end.
        std::vector<ComRecord> buffer(c.nCapacity + 1, PortRecord(0x5A5A, 9));
        CCaptureReadResult result;
        CCaptureFileError error;
        ASSERT_TRUE(ReadCaptureBinary(
            Path("l.BIN"), std::span<ComRecord>(buffer.data(), c.nCapacity), result, error));
        EXPECT_EQ(result.nRecords, c.nRecords);
        EXPECT_EQ(result.nLeftOut, c.nLeftOut);
        EXPECT_EQ(buffer[c.nCapacity].value, 0x5A5A);
        EXPECT_EQ(buffer[c.nCapacity].port, 9);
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

TEST_F(CaptureFileTest, UnwritableFolderRefusesTheOpen) {
    // Root writes into any folder whatever its mode, so it gets a file
    // system mounted read-only instead.
    std::unique_ptr<CSmallTmpfs> pDisk;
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
        std::ifstream in(strPath, std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_GT(kept.str().size(), 0u);
        EXPECT_EQ(kept.str(), strWhole.substr(0, kept.str().size()));
        std::filesystem::remove(strPath);
    }
}

} // namespace
