// Save Capture and Load Capture through the real main frame and Qt's own
// file chooser on the offscreen platform: the files written, the one
// replace prompt, what a load shows, and the messages of files that fail.
#include "tests/support/AppTestSupport.h"
#include "tests/support/ModalScript.h"

#include "core/CaptureFile.h"
#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "records/ValueCodes.h"
#include "res/ResourceIds.h"
#include "serial/ComReaderThread.h"
#include "settings/CSettings.h"
#include "tests/serial/PtyPair.h"
#include "tests/support/CCaptureProbe.h"
#include "tests/support/CLineSimProcess.h"
#include "tests/support/COutsideFiles.h"
#include "tests/support/CSmallTmpfs.h"
#include "tools/linesim/LinePattern.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"
#include "ui/shell/PrintfDouble.h"
#include "ui/views/ComEditView.h"
#include "ui/views/ComListView.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

namespace {

class CaptureFilesTest : public ::testing::Test {
  protected:
    // Capture stopped, unless bRunning: then on two pseudo-terminals, or
    // on the devices given.
    void Start(bool bRunning = false, const std::string& strGeneral = {},
               const std::string& strDevice1 = {}, const std::string& strDevice2 = {}) {
        m_dir.WriteFile("VOMAR.INI",
                        TestSettings(strDevice1.empty() ? m_pty1.SlavePath() : strDevice1,
                                     strDevice2.empty() ? m_pty2.SlavePath() : strDevice2,
                                     std::string("Sprache=English\nStop-Modus=") +
                                         (bRunning ? "0" : "1") + "\n" + strGeneral));
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
    }
    CCaptureView& ActiveView() {
        if (Frame().IsHorizontalLayout())
            return *Frame().GetEditView();
        return *Frame().GetListView();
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
    void Feed(const std::vector<std::pair<int, int>>& portValues) {
        for (const auto& [nPort, nValue] : portValues)
            Frame().OnReceivedChar(
                ReceivedChar{static_cast<uint8_t>(nPort), nValue, Frame().GetTimeStamp()});
    }

    CTestApplication m_application;
    CScratchDir m_dir;
    CPtyPair m_pty1, m_pty2;
    std::unique_ptr<CVomarApp> m_pApp;
};

// Answers the chooser with strName in the scratch directory (or as given when
// it is absolute), after checking it is set up as a Linux user expects.
CModalScript::Step Choose(const std::string& strPath, QString* pDirectory = nullptr) {
    return [strPath, pDirectory](QWidget* pModal) {
        auto* pChooser = qobject_cast<QFileDialog*>(pModal);
        ASSERT_NE(pChooser, nullptr);
        EXPECT_TRUE(pChooser->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(pChooser->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(pChooser->defaultSuffix(), "txt");
        EXPECT_EQ(pChooser->nameFilters(), QStringList{"Text (*.txt *.TXT)"});
        if (pDirectory != nullptr)
            *pDirectory = pChooser->directory().absolutePath();
        AcceptFile(pChooser, QString::fromStdString(strPath));
    };
}

// One record of a capture file, taken in on COM1 or COM2.
std::string RecordFileBytes(int nValue, int nPort, int nIndex) {
    ComRecord r;
    r.value = static_cast<int16_t>(nValue);
    r.index = nIndex;
    r.port = static_cast<uint8_t>(nPort);
    r.firstPort = 1;
    r.secondPort = 2;
    uint8_t bytes[kComRecordSize];
    WriteComRecord(r, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), kComRecordSize);
}

std::string RecordBytes(int nRecords) {
    std::string strBytes;
    for (int i = 0; i < nRecords; ++i)
        strBytes += RecordFileBytes('A' + i % 26, 1 + i % 2, i);
    return strBytes;
}

TEST_F(CaptureFilesTest, SaveWritesTheBinaryAndTextFilesOfTheChosenName) {
    Start();
    Feed({{1, 65}, {1, 66}, {1, 13}});
    QString strStart;
    // The chooser offers "Vomar.txt"; a name typed without extension gets
    // "txt" from the chooser, so the base name is the same.
    Run(ID_CAPTURE_SAVE, {[&](QWidget* pModal) {
            auto* pChooser = qobject_cast<QFileDialog*>(pModal);
            ASSERT_NE(pChooser, nullptr);
            EXPECT_EQ(pChooser->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(pChooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                      "Vomar.txt");
            Choose(m_dir.File("Messung"), &strStart)(pModal);
        }});
    EXPECT_EQ(m_dir.ReadFile("Messung.BIN").size(), 96u);
    EXPECT_EQ(m_dir.ReadFile("Messung.TXT"),
              "Com1: 41 42 <CR >\r\nCom2: " + std::string(11, ' ') + "\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("Messung.txt")));

    // The load chooser opens where the save chooser was confirmed, and
    // Messung.txt loads Messung.BIN: the records as they were saved.
    QString strLoadFolder;
    Run(ID_CAPTURE_LOAD, {Choose(m_dir.File("Messung.txt"), &strLoadFolder)});
    EXPECT_EQ(strLoadFolder, QString::fromStdString(m_dir.Path()));
    ASSERT_EQ(Frame().GetCount(), 3);
    EXPECT_EQ(Frame().GetCurrentBuffer()[2].value, 13);
    EXPECT_EQ(Frame().GetEditView()->GetText().GetLine1(), "Com 1: 41 42 <CR >");
}

// The chooser opens where one was last confirmed while that folder is there,
// else in the home folder: never in the folder the program was started from.
TEST_F(CaptureFilesTest, ChooserOpensInTheHomeFolderOrWhereTheLastWasConfirmed) {
    Start();
    const CTestHome home(m_dir.File("home"));
    ASSERT_NE(home.Path(), QDir::currentPath());
    std::filesystem::create_directories(m_dir.File("data"));
    Feed({{1, 65}});
    auto chooserFolder = [](QString& strFolder) {
        return [&strFolder](QWidget* pModal) {
            auto* pChooser = qobject_cast<QFileDialog*>(pModal);
            ASSERT_NE(pChooser, nullptr);
            strFolder = pChooser->directory().absolutePath();
            pChooser->reject();
        };
    };
    Run(ID_CAPTURE_SAVE, {Choose(m_dir.File("data/Messung"))});
    ASSERT_TRUE(std::filesystem::exists(m_dir.File("data/Messung.BIN")));
    QString strLoad, strSave;
    Run(ID_CAPTURE_LOAD, {chooserFolder(strLoad)});
    EXPECT_EQ(strLoad, QString::fromStdString(m_dir.File("data")));
    std::filesystem::remove_all(m_dir.File("data"));
    Run(ID_CAPTURE_SAVE, {chooserFolder(strSave)});
    EXPECT_EQ(strSave, home.Path());
    Run(ID_CAPTURE_LOAD, {chooserFolder(strLoad)});
    EXPECT_EQ(strLoad, home.Path());
}

TEST_F(CaptureFilesTest, ExistingFilesAreReplacedOnlyAfterOneQuestion) {
    Start();
    Feed({{1, 65}, {2, 66}});
    m_dir.WriteFile("Messung.BIN", "old");
    m_dir.WriteFile("Messung.TXT", "old");
    // No: back to the chooser, where another name needs no question.
    std::string strQuestion;
    Run(ID_CAPTURE_SAVE, {Choose(m_dir.File("Messung.txt")), Answer(QMessageBox::No, &strQuestion),
                          Choose(m_dir.File("Neu.txt"))});
    EXPECT_NE(strQuestion.find(m_dir.File("Messung.BIN") + "\n" + m_dir.File("Messung.TXT")),
              std::string::npos)
        << strQuestion;
    EXPECT_EQ(m_dir.ReadFile("Messung.BIN"), "old");
    EXPECT_EQ(m_dir.ReadFile("Neu.BIN").size(), 64u);
    // One of the two is enough to ask; Yes replaces both.
    std::filesystem::remove(m_dir.File("Messung.BIN"));
    Run(ID_CAPTURE_SAVE, {Choose(m_dir.File("Messung.txt")), Answer(QMessageBox::Yes)});
    EXPECT_EQ(m_dir.ReadFile("Messung.BIN"), m_dir.ReadFile("Neu.BIN"));
    EXPECT_EQ(m_dir.ReadFile("Messung.TXT"), "Com1: 41    \r\nCom2:    42 \r\n");
}

TEST_F(CaptureFilesTest, LoadShowsTheFileWithThePortsClosedUntilTheCaptureStateIsApplied) {
    ASSERT_TRUE(m_pty1.Ok() && m_pty2.Ok());
    Start(true);
    ASSERT_NE(CCaptureProbe(Frame()).m_pReader1, nullptr);
    m_dir.WriteFile("Ten.BIN", RecordBytes(10)); // 320 bytes
    m_dir.WriteFile("Ten.txt", "");
    Run(ID_CAPTURE_LOAD, {Choose(m_dir.File("Ten.txt"))});
    EXPECT_EQ(Frame().GetCount(), 10);
    EXPECT_EQ(CCaptureProbe(Frame()).m_nShown, 10);
    EXPECT_EQ(CCaptureProbe(Frame()).m_pReader1, nullptr);
    EXPECT_EQ(CCaptureProbe(Frame()).m_pReader2, nullptr);
    // The user did not stop, but no capture runs, and the menu says so.
    EXPECT_FALSE(Frame().IsCommandChecked(ID_CAPTURE_STOP));
    EXPECT_TRUE(Frame().FindCommand(ID_CAPTURE_STOP)->isChecked());
    EXPECT_EQ(Frame().GetEditView()->GetText().GetLine1().substr(0, 9), "Com 1: 41");
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::BufferFill).toStdString(),
              Win1252ToUtf8(PrintfDouble(
                  m_pApp->m_languageModule.LoadString(IDS_STATUS_BUFFER_FILL), 10 / 1024.0)));
    // Stop, checked, starts capture: the ports reopen on a new, empty
    // capture.
    Frame().OnStop();
    EXPECT_FALSE(Frame().FindCommand(ID_CAPTURE_STOP)->isChecked());
    EXPECT_NE(CCaptureProbe(Frame()).m_pReader1, nullptr);
    EXPECT_EQ(Frame().GetCount(), 0);
    // A load and a successful save reopen the ports likewise.
    Run(ID_CAPTURE_LOAD, {Choose(m_dir.File("Ten.txt"))});
    EXPECT_EQ(CCaptureProbe(Frame()).m_pReader1, nullptr);
    Run(ID_CAPTURE_SAVE, {Choose(m_dir.File("Again.txt"))});
    EXPECT_EQ(m_dir.ReadFile("Again.BIN"), RecordBytes(10));
    EXPECT_NE(CCaptureProbe(Frame()).m_pReader1, nullptr);
    EXPECT_EQ(Frame().GetCount(), 0);
}

TEST_F(CaptureFilesTest, LoadedLineEventsAreCountedByTheirInterface) {
    Start(true);
    std::string strBytes;
    const std::pair<int, uint8_t> records[] = {
        {VALUE_FRAMING, 1}, {VALUE_BREAK, 2}, {'A', 1}, {VALUE_PARITY, 2}};
    for (const auto& [nValue, nPort] : records)
        strBytes += RecordFileBytes(nValue, nPort, 0);
    m_dir.WriteFile("Events.BIN", strBytes);
    Run(ID_CAPTURE_LOAD, {Choose(m_dir.File("Events.txt"))});
    ASSERT_EQ(Frame().GetCount(), 4);
    EXPECT_EQ(Frame().GetLineEvents(1), 1);
    EXPECT_EQ(Frame().GetLineEvents(2), 2);
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::SecondPort).toStdString(),
              Win1252ToUtf8(FormatMessageText(
                  m_pApp->m_languageModule.LoadString(IDS_STATUS_PORT_FILE), {"2", "2"})));
}

TEST_F(CaptureFilesTest, FileOfMoreRecordsThanTheBufferLoadsWhatFitsAndSaysSo) {
    Start();
    Frame().GetSettings().m_nMaxBuffer = 8192;
    Frame().ClearCapture(false);
    m_dir.WriteFile("Big.BIN", RecordBytes(8200) + "\x01"); // 8201 started records
    std::string strMessage;
    Run(ID_CAPTURE_LOAD, {Choose(m_dir.File("Big.BIN")), Answer(QMessageBox::Ok, &strMessage)});
    EXPECT_EQ(Frame().GetCount(), 8192);
    EXPECT_EQ(strMessage, FillArguments(ModuleText(IDS_LOAD_RECORDS_LEFT_OUT), {"9", "8192"}));
}

TEST_F(CaptureFilesTest, FilesThatCannotBeOpenedAreNamedWithCauseAndReason) {
    Start();
    auto expected = [&](int nCause, const std::string& strFile, int nError) {
        return Win1252ToUtf8(
                   m_pApp->m_languageModule.FormatWithNumber(IDS_FILE_OPEN_ERROR, nCause)) +
               "\n\n" + m_dir.File(strFile) + ": " + std::strerror(nError);
    };
    // A lone Messung.txt: its binary companion is missing, cause 2.
    m_dir.WriteFile("Messung.txt", "text only");
    std::string strMessage;
    Run(ID_CAPTURE_LOAD, {Choose(m_dir.File("Messung.txt")), Answer(QMessageBox::Ok, &strMessage)});
    EXPECT_EQ(strMessage, expected(2, "Messung.BIN", ENOENT));
    EXPECT_EQ(Frame().GetCount(), 0);

    Feed({{1, 65}});
    // A folder where the text file would go: access denied, cause 5; the
    // binary file stays written and the capture stays in the buffer.
    std::filesystem::create_directory(m_dir.File("Ordner.TXT"));
    Run(ID_CAPTURE_SAVE, {Choose(m_dir.File("Ordner.txt")), Answer(QMessageBox::Yes),
                          Answer(QMessageBox::Ok, &strMessage)});
    EXPECT_EQ(strMessage, expected(5, "Ordner.TXT", EISDIR));
    EXPECT_EQ(m_dir.ReadFile("Ordner.BIN").size(), 32u);
    EXPECT_EQ(Frame().GetCount(), 1);
}

TEST_F(CaptureFilesTest, FilesThatAreNoRegularFileAreNamedAndNeverRead) {
    Start();
    COutsideFiles outside(m_dir.Path(), "X.BIN", "Zero.BIN", "Folder.BIN");
    ASSERT_TRUE(outside.Ok());
    const std::string strNotRegular = ModuleText(IDS_NOT_REGULAR_FILE);
    const struct {
        const char* pszChosen;
        std::string strExpected;
    } cases[] = {
        {"X.txt", FillArguments(strNotRegular, {m_dir.File("X.BIN")})},
        {"Zero.txt", FillArguments(strNotRegular, {m_dir.File("Zero.BIN")})},
        {"Folder.txt",
         Win1252ToUtf8(m_pApp->m_languageModule.FormatWithNumber(IDS_FILE_OPEN_ERROR, 5)) + "\n\n" +
             m_dir.File("Folder.BIN") + ": " + std::strerror(EISDIR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszChosen);
        std::string strMessage;
        Run(ID_CAPTURE_LOAD,
            {Choose(m_dir.File(c.pszChosen)), Answer(QMessageBox::Ok, &strMessage)});
        EXPECT_EQ(strMessage, c.strExpected);
        EXPECT_EQ(Frame().GetCount(), 0);
    }
}

TEST_F(CaptureFilesTest, RecordsNoCaptureCanHoldAreLeftOutAndCountedInOneMessage) {
    Start();
    Frame().GetSettings().m_nMaxBuffer = 8192;
    Frame().ClearCapture(false);
    auto record = [](int nValue, int nPort, int64_t llSince, int nFirst = 1) {
        ComRecord r;
        r.value = static_cast<int16_t>(nValue);
        r.port = static_cast<uint8_t>(nPort);
        r.firstPort = static_cast<uint8_t>(nFirst);
        r.secondPort = 2;
        r.sinceStart = llSince;
        uint8_t bytes[kComRecordSize];
        WriteComRecord(r, bytes);
        return std::string(reinterpret_cast<const char*>(bytes), kComRecordSize);
    };
    // Good records between the damaged ones, and more than the buffer holds.
    std::string strBytes = record('A', 1, 0) + record('x', 0, 0) + record('x', 3, 0) +
                           record('x', 255, 0) + record('x', 149, 0, 149) + record(4711, 2, 0) +
                           record(-5, 1, 0) + record('B', 2, 0) +
                           record('x', 1, std::numeric_limits<int64_t>::min()) +
                           record('x', 2, std::numeric_limits<int64_t>::max()) + record('C', 1, 0);
    strBytes += RecordBytes(8200);
    m_dir.WriteFile("Damaged.BIN", strBytes);
    std::string strMessage;
    Run(ID_CAPTURE_LOAD, {Choose(m_dir.File("Damaged.txt")), Answer(QMessageBox::Ok, &strMessage)});
    // The buffer was filled from the file's first 8192 records, of which
    // eight are damaged.
    EXPECT_EQ(Frame().GetCount(), 8192 - 8);
    const ComRecord* pKept = Frame().GetCurrentBuffer();
    EXPECT_EQ(std::string({char(pKept[0].value), char(pKept[1].value), char(pKept[2].value)}),
              "ABC");
    EXPECT_EQ(pKept[4].index, 1); // the second of the good tail
    EXPECT_EQ(pKept[4].value, 'B');
    EXPECT_EQ(strMessage, FillArguments(ModuleText(IDS_LOAD_RECORDS_DAMAGED),
                                        {"8", m_dir.File("Damaged.BIN"), "4", "2", "2"}) +
                              "\n\n" +
                              FillArguments(ModuleText(IDS_LOAD_RECORDS_LEFT_OUT), {"19", "8192"}));
    // A save writes only what was kept: no label of a port it never had.
    Run(ID_CAPTURE_SAVE, {Choose(m_dir.File("Again.txt"))});
    const std::string strText = m_dir.ReadFile("Again.TXT");
    EXPECT_EQ(strText.find("Com-"), std::string::npos);
    EXPECT_EQ(m_dir.ReadFile("Again.BIN").size(), (8192u - 8u) * kComRecordSize);
}

TEST_F(CaptureFilesTest, FullDiskPartWayGivesTheStandardPromptAndKeepsWhatWasWritten) {
    CSmallTmpfs disk("64k");
    if (!disk.Ok())
        GTEST_SKIP() << "no small file system to fill: " << disk.Reason();
    Start();
    std::vector<std::pair<int, int>> records(4000, {1, 'A'});
    Feed(records);
    std::string strMessage;
    const std::string strBase = (disk.Dir() / "Voll").string();
    Run(ID_CAPTURE_SAVE, {Choose(strBase + ".txt"), Answer(QMessageBox::Ok, &strMessage)});
    EXPECT_EQ(strMessage, FillArguments(ModuleText(IDS_FILE_DISK_FULL), {strBase + ".BIN"}) +
                              "\n\n" + std::strerror(ENOSPC));
    const auto nKept = std::filesystem::file_size(strBase + ".BIN");
    EXPECT_GT(nKept, 0u);
    EXPECT_LT(nKept, 4000u * kComRecordSize);
    EXPECT_FALSE(std::filesystem::exists(strBase + ".TXT"));
    EXPECT_EQ(Frame().GetCount(), 4000);
}

// A save while both lines stream loses nothing: the ports stay open while
// the files are written, and what arrives meanwhile begins the capture after
// the save. The file and that capture hold every byte sent, in order, each
// numbered from 0, on one clock.
TEST_F(CaptureFilesTest, SaveDuringAFastFeedLosesNoRecord) {
    // Both ports' records fit the table, which keeps the newest 49152 rows.
    constexpr int kPerPort = 20000;
    CLineSimProcess sim(
        {"--linger", "60000", "bulk", "--bytes", std::to_string(kPerPort), "--rate", "20000"});
    ASSERT_TRUE(sim.Ready());
    Start(true, "Darstellung=Vertikal\nDatenanzeige=0\n", sim.Link(1).string(),
          sim.Link(2).string());
    ASSERT_TRUE(PumpUntil([&] { return Frame().GetCount() >= kPerPort / 2; }));
    Run(ID_CAPTURE_SAVE, {Choose(m_dir.File("Mitte.txt"))});
    std::vector<ComRecord> saved(2 * kPerPort + 1);
    CCaptureReadResult result;
    CCaptureFileError error;
    ASSERT_TRUE(ReadCaptureBinary(m_dir.File("Mitte.BIN"), saved, result, error));
    saved.resize(result.nRecords);
    ASSERT_GE(saved.size(), static_cast<size_t>(kPerPort / 2));
    EXPECT_LT(Frame().GetCount(), 2 * kPerPort - static_cast<int>(saved.size()));
    EXPECT_TRUE(PumpUntil(
        [&] { return static_cast<int>(saved.size()) + Frame().GetCount() >= 2 * kPerPort; }));
    Frame().OnStop();
    const std::vector<ComRecord> after(Frame().GetCurrentBuffer(),
                                       Frame().GetCurrentBuffer() + Frame().GetCount());
    ASSERT_EQ(saved.size() + after.size(), 2u * kPerPort);

    uint64_t next[3] = {0, 0, 0};
    int64_t llLast[3] = {0, 0, 0};
    for (const std::vector<ComRecord>* pPart : {&std::as_const(saved), &after}) {
        const char* pszPart = pPart == &saved ? "file" : "capture after";
        for (size_t i = 0; i < pPart->size(); ++i) {
            const ComRecord& r = (*pPart)[i];
            ASSERT_TRUE(r.port == 1 || r.port == 2) << pszPart << " " << i;
            ASSERT_EQ(r.value, LinePatternByte(r.port, next[r.port])) << pszPart << " " << i;
            ++next[r.port];
            ASSERT_EQ(r.index, static_cast<int>(i)) << pszPart << " " << i;
            ASSERT_GE(r.sinceStart, llLast[r.port]) << pszPart << " " << i;
            llLast[r.port] = r.sinceStart;
        }
    }
    // The view went on under the saved records, and shows them all.
    EXPECT_TRUE(PumpUntil([&] { return ActiveView().GetViewRecords().size() >= 2u * kPerPort; }));
    const std::span<const ComRecord> view = ActiveView().GetViewRecords();
    ASSERT_EQ(view.size(), 2u * kPerPort);
    for (size_t i = 0; i < view.size(); ++i) {
        const ComRecord& r = i < saved.size() ? saved[i] : after[i - saved.size()];
        ASSERT_EQ(view[i].value, r.value) << i;
        ASSERT_EQ(view[i].port, r.port) << i;
    }
}

// A new run never starts under a loaded capture: after a load, the layout
// switch reopens the ports and the new run starts in an emptied view, so
// the numbers, times and line-event counts are those of what it shows.
TEST_F(CaptureFilesTest, LayoutSwitchAfterALoadStartsTheNewRunInAnEmptiedView) {
    ASSERT_TRUE(m_pty1.Ok() && m_pty2.Ok());
    m_dir.WriteFile("Elf.BIN", RecordBytes(10) + RecordFileBytes(VALUE_FRAMING, 1, 10));
    const struct {
        const char* pszLayout;
        int nSwitchTo;
    } cases[] = {{"Horizontal", ID_ARRANGE_VERTICAL}, {"Vertikal", ID_ARRANGE_HORIZONTAL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLayout);
        Start(true, std::string("Darstellung=") + c.pszLayout +
                        "\nDatenanzeige=0\nAnzeige nach Millisekunden=20\n");
        Run(ID_CAPTURE_LOAD, {Choose(m_dir.File("Elf.txt"))});
        ASSERT_EQ(ActiveView().GetViewRecords().size(), 11u);
        EXPECT_EQ(Frame().GetLineEvents(1), 1);

        Frame().OnCommand(c.nSwitchTo);
        EXPECT_EQ(Frame().IsHorizontalLayout(), c.nSwitchTo == ID_ARRANGE_HORIZONTAL);
        ASSERT_NE(CCaptureProbe(Frame()).m_pReader1, nullptr);
        EXPECT_EQ(Frame().GetCount(), 0);
        EXPECT_TRUE(ActiveView().GetViewRecords().empty());
        EXPECT_EQ(Frame().GetLineEvents(1), 0);
        // The status bar says so already.
        auto panes = [&] {
            return Frame().GetPaneText(EStatusPane::BufferFill).toStdString() + "|" +
                   Frame().GetPaneText(EStatusPane::FirstPort).toStdString();
        };
        const std::string strShown = panes();
        Frame().UpdateStatusBar();
        EXPECT_EQ(strShown, panes());

        // The new run's records, numbered from 0, are all the view holds.
        ASSERT_TRUE(m_pty1.Write("xyz"));
        ASSERT_TRUE(PumpUntil([&] { return ActiveView().GetViewRecords().size() >= 3u; }));
        PumpFor(100);
        const std::span<const ComRecord> view = ActiveView().GetViewRecords();
        ASSERT_EQ(view.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(view[static_cast<size_t>(i)].value, 'x' + i);
            EXPECT_EQ(view[static_cast<size_t>(i)].index, i);
        }
        m_pApp.reset();
    }
}

} // namespace
