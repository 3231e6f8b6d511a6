// File > Export for Wireshark through the real main frame and Qt's file
// chooser on the offscreen platform, read back by Debian's tshark: a loaded
// capture of the Modbus demo dated by its file, a live one that goes on,
// and files that cannot be written.
#include "tests/support/AppTestSupport.h"
#include "tests/support/ModalScript.h"

#include "core/CaptureFile.h"
#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/CTimeSource.h"
#include "platform/FileErrorCause.h"
#include "platform/Win1252.h"
#include "records/ValueCodes.h"
#include "res/ResourceIds.h"
#include "tests/serial/PtyPair.h"
#include "tests/support/CSmallTmpfs.h"
#include "tests/support/CTsharkProcess.h"
#include "tests/support/ModbusDemoRecords.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Line settings and Modbus RTU for the frames; the devices follow.
const std::string kSettings = "Sprache=English\nStop-Modus=%S\n[SchnittstellenParameter]\n"
                              "BaudRate=9600\n[Rahmen]\nProtokoll=Modbus RTU";

class ExportPcapngTest : public ::testing::Test {
  protected:
    void Start(bool bRunning, const std::string& strDevice1 = "/nonexistent/a",
               const std::string& strDevice2 = "/nonexistent/b") {
        std::string strGeneral = kSettings;
        strGeneral.replace(strGeneral.find("%S"), 2, bRunning ? "0" : "1");
        m_dir.WriteFile("VOMAR.INI", TestSettings(strDevice1, strDevice2, strGeneral));
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
    }
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    std::string ModuleText(int nId) {
        return Win1252ToUtf8(m_pApp->m_languageModule.LoadString(nId));
    }
    void Run(int nId, std::vector<CModalScript::Step> steps) {
        SCOPED_TRACE(nId);
        RunScripted(Frame().FindCommand(nId), std::move(steps));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // tshark's lines for a file, one per packet, the fields split by '|';
    // user link type 147 decoded as Modbus RTU with the CRC checked.
    std::vector<std::string> Read(const std::string& strFile,
                                  const std::vector<std::string>& fields) {
        std::vector<std::string> args{
            "-r", strFile,
            "-o", R"x(uat:user_dlts:"User 0 (DLT=147)","mbrtu","0","","0","")x",
            "-o", "mbrtu.crc_verification:TRUE",
            "-T", "fields",
            "-E", "separator=|"};
        for (const auto& field : fields)
            args.insert(args.end(), {"-e", field});
        const fs::path home = m_dir.File("tshark");
        fs::create_directories(home);
        ::chmod(m_dir.Path().c_str(), 0755);
        CTsharkProcess tshark(home, args);
        EXPECT_TRUE(tshark.Started());
        EXPECT_EQ(tshark.Wait(), 0) << tshark.Errors();
        std::vector<std::string> lines;
        std::stringstream in(tshark.Output());
        for (std::string strLine; std::getline(in, strLine);)
            lines.push_back(strLine);
        return lines;
    }

    CTestApplication m_application;
    CScratchDir m_dir;
    std::unique_ptr<CVomarApp> m_pApp;
};

// Answers a file chooser with strPath, keeping what it offered.
CModalScript::Step Choose(const std::string& strPath, QString* pOffered = nullptr,
                          QString* pFolder = nullptr) {
    return [=](QWidget* pModal) {
        auto* pChooser = qobject_cast<QFileDialog*>(pModal);
        ASSERT_NE(pChooser, nullptr);
        if (pOffered != nullptr)
            *pOffered = pChooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text() +
                        "|" + pChooser->defaultSuffix() + "|" +
                        QString::number(pChooser->acceptMode() == QFileDialog::AcceptSave);
        if (pFolder != nullptr)
            *pFolder = pChooser->directory().absolutePath();
        AcceptFile(pChooser, QString::fromStdString(strPath));
    };
}

std::string EpochText(int64_t llMicros) {
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%06lld000", static_cast<long long>(llMicros / 1000000),
                  static_cast<long long>(llMicros % 1000000));
    return text;
}

// The demo as a loaded capture file: every frame decodes as Modbus RTU
// with its CRC checked, the one with a corrupted byte as bad in tshark and
// in Vomar's comment, the break as a packet of its own, each at the file's
// time less the last record's time since start plus its first byte's.
TEST_F(ExportPcapngTest, LoadedDemoDecodesAsModbusAtTheFilesTimes) {
    SKIP_WITHOUT_TSHARK();
    const int kCycles = 12; // the tenth answer is exception 2
    ModbusDemoRecords demo = MakeModbusDemoRecords(kCycles);
    std::vector<ComRecord> records = demo.records;
    // Where each frame starts among the records, and on which port.
    struct SExpected {
        size_t nFirst;
        int nPort;
        std::string strModbus; // unit|function|CRC status|exception|comment
    };
    std::vector<SExpected> expected;
    size_t nAt = 0;
    for (int n = 0; n < kCycles; ++n) {
        expected.push_back({nAt, 1, "1|3|1||"});
        nAt += demo.requests[n].size();
        expected.push_back({nAt, 2, n == 9 ? "1|3|1|2|" : "1|3|1||"});
        nAt += demo.answers[n].size();
    }
    // A data byte of the second answer changed on the line: its CRC no
    // longer fits its bytes.
    std::vector<uint8_t> corrupted = demo.answers[1];
    corrupted[3] ^= 0x10;
    records[expected[3].nFirst + 3].value = corrupted[3];
    std::vector<uint8_t> recomputed(corrupted.begin(), corrupted.end() - 2);
    AppendModbusCrc(recomputed);
    char comment[64];
    std::snprintf(comment, sizeof comment, "1|3|0||Bad CRC 0x%02X%02X, should be 0x%02X%02X",
                  corrupted.back(), corrupted[corrupted.size() - 2], recomputed.back(),
                  recomputed[recomputed.size() - 2]);
    expected[3].strModbus = comment;
    // A break on the master's line, 100 ms before the sixth request.
    const size_t nBreakAt = expected[10].nFirst;
    ComRecord brk = records[nBreakAt];
    brk.value = VALUE_BREAK;
    brk.sinceStart -= 100'000'000;
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(nBreakAt), brk);
    for (size_t i = 10; i < expected.size(); ++i)
        ++expected[i].nFirst;
    expected.insert(expected.begin() + 10, {nBreakAt, 1, "||||Break"});
    for (size_t i = 0; i < records.size(); ++i)
        records[i].index = static_cast<int32_t>(i);

    CCaptureFileError error;
    ASSERT_TRUE(WriteCaptureBinary(m_dir.File("Demo.BIN"), records, error));
    // The file's time on the system clock, to the nanosecond.
    const int64_t llFileMicros = 1700000000123456;
    const timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, m_dir.File("Demo.BIN").c_str(), times, 0), 0);

    Start(false);
    Run(ID_CAPTURE_LOAD, {Choose(m_dir.File("Demo.txt"))});
    ASSERT_EQ(Frame().GetCount(), static_cast<int>(records.size()));
    QString strOffered, strFolder;
    // Typed without an extension, the name gets ".pcapng".
    Run(ID_EXPORT_PCAPNG, {Choose(m_dir.File("export"), &strOffered, &strFolder)});
    EXPECT_EQ(strOffered, "Demo.pcapng|pcapng|1") << "the loaded file's name, saved";
    EXPECT_EQ(strFolder.toStdString(), fs::path(m_dir.Path()).lexically_normal().string())
        << "where the last chooser was confirmed";
    const std::string strFile = m_dir.File("export.pcapng");
    ASSERT_TRUE(fs::exists(strFile));
    EXPECT_EQ(
        Frame().GetPaneText(EStatusPane::Message).toStdString(),
        FillArguments(ModuleText(IDS_EXPORT_DONE), {std::to_string(expected.size()), strFile}));
    EXPECT_EQ(Frame().GetCount(), static_cast<int>(records.size())) << "the capture stays";

    const auto lines =
        Read(strFile, {"frame.interface_name", "frame.interface_description", "frame.time_epoch",
                       "mbrtu.unit_id", "modbus.func_code", "mbrtu.crc16.status",
                       "modbus.exception_code", "frame.comment"});
    ASSERT_EQ(lines.size(), expected.size());
    const int64_t llRunStart = llFileMicros - records.back().sinceStart / 1000;
    for (size_t i = 0; i < expected.size(); ++i) {
        const SExpected& e = expected[i];
        const std::string strPort = e.nPort == 1 ? "COM1|/nonexistent/a, 9600 baud, 8N1|"
                                                 : "COM2|/nonexistent/b, 9600 baud, 8N1|";
        EXPECT_EQ(lines[i], strPort + EpochText(llRunStart + records[e.nFirst].sinceStart / 1000) +
                                "|" + e.strModbus)
            << "packet " << i + 1;
    }
}

// A running capture goes on while its frames are written: the ports stay
// open and the records stay in the capture, unlike a save; the packets lie
// between the run's start on the system clock and now.
TEST_F(ExportPcapngTest, LiveCaptureIsExportedAndGoesOn) {
    SKIP_WITHOUT_TSHARK();
    CPtyPair pty1, pty2;
    Start(true, pty1.SlavePath(), pty2.SlavePath());
    ASSERT_TRUE(Frame().IsAnyPortOpen());
    for (const auto& [nPort, nValue] :
         std::vector<std::pair<int, int>>{{1, 'A'}, {1, 'B'}, {1, 'C'}, {2, 'D'}, {2, 'E'}})
        Frame().OnReceivedChar(
            ReceivedChar{static_cast<uint8_t>(nPort), nValue, Frame().GetTimeStamp()});
    const int64_t llBefore = Frame().GetRunStartWallMicros();
    Run(ID_EXPORT_PCAPNG, {Choose(m_dir.File("live.pcapng"))});
    const int64_t llAfter = CTimeSource::GetWallClockMicros();
    EXPECT_TRUE(Frame().IsAnyPortOpen());
    EXPECT_EQ(Frame().GetCount(), 5);
    const auto lines =
        Read(m_dir.File("live.pcapng"), {"frame.interface_name", "frame.interface_description",
                                         "frame.len", "frame.time_epoch"});
    ASSERT_EQ(lines.size(), 2u);
    const std::string strExpected[] = {"COM1|" + pty1.SlavePath() + ", 9600 baud, 8N1|3|",
                                       "COM2|" + pty2.SlavePath() + ", 9600 baud, 8N1|2|"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(lines[i]);
        ASSERT_EQ(lines[i].substr(0, strExpected[i].size()), strExpected[i]);
        const double dEpoch = std::stod(lines[i].substr(strExpected[i].size()));
        EXPECT_GE(dEpoch, static_cast<double>(llBefore) / 1e6 - 1e-6);
        EXPECT_LE(dEpoch, static_cast<double>(llAfter) / 1e6 + 1e-6);
    }
    m_pApp.reset(); // the ports close before their terminals go
}

TEST_F(ExportPcapngTest, EmptyCaptureWritesNoFile) {
    Start(false);
    std::string strMessage;
    Run(ID_EXPORT_PCAPNG, {Answer(QMessageBox::Ok, &strMessage)});
    EXPECT_EQ(strMessage, ModuleText(IDS_EXPORT_NOTHING));
    EXPECT_FALSE(fs::exists(m_dir.File("Vomar.pcapng")));
}

// A file that cannot be written is named with the system's reason, and
// nothing is left that claims to hold the capture; what is not a file
// Vomar made (a FIFO, a device) stays as it was.
TEST_F(ExportPcapngTest, FailuresNameTheFileAndLeaveNoPartialFile) {
    Start(false);
    // Some 40 kB of frames, more than the small disk holds.
    for (int i = 0; i < 40000; ++i)
        Frame().OnReceivedChar(ReceivedChar{1, i % 256, Frame().GetTimeStamp()});
    ASSERT_EQ(::mkfifo(m_dir.File("fifo.pcapng").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/full", m_dir.File("full.pcapng").c_str()), 0);
    CSmallTmpfs disk("8k");
    struct SCase {
        std::string strPath;
        std::string strMessage;
        bool bExistsAfter;
    };
    std::vector<SCase> cases = {
        // No reader: refused at once, never waited for.
        {m_dir.File("fifo.pcapng"),
         Win1252ToUtf8(m_pApp->m_languageModule.FormatWithNumber(IDS_FILE_OPEN_ERROR,
                                                                 FileErrorCause(ENXIO))) +
             "\n\n" + m_dir.File("fifo.pcapng") + ": " + std::strerror(ENXIO),
         true},
        {m_dir.File("full.pcapng"),
         FillArguments(ModuleText(IDS_FILE_DISK_FULL), {m_dir.File("full.pcapng")}) + "\n\n" +
             std::strerror(ENOSPC),
         true},
    };
    if (disk.Ok())
        cases.push_back({(disk.Dir() / "Voll.pcapng").string(),
                         FillArguments(ModuleText(IDS_FILE_DISK_FULL),
                                       {(disk.Dir() / "Voll.pcapng").string()}) +
                             "\n\n" + std::strerror(ENOSPC),
                         false});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.strPath);
        std::string strMessage;
        std::vector<CModalScript::Step> steps{Choose(c.strPath)};
        if (fs::exists(fs::symlink_status(c.strPath)))
            steps.push_back(Answer(QMessageBox::Yes)); // the chooser asks to replace it
        steps.push_back(Answer(QMessageBox::Ok, &strMessage));
        Run(ID_EXPORT_PCAPNG, steps);
        EXPECT_EQ(strMessage, c.strMessage);
        EXPECT_EQ(fs::exists(fs::symlink_status(c.strPath)), c.bExistsAfter);
    }
    EXPECT_TRUE(fs::is_fifo(m_dir.File("fifo.pcapng")));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(Frame().GetCount(), 40000);
    if (!disk.Ok())
        GTEST_SKIP() << "no small file system to fill: " << disk.Reason();
}

} // namespace
