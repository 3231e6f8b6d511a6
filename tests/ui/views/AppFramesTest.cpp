// The frames layout in the whole main window, in both language modules:
// a loaded capture file cut into frames by the gap and by a line event and
// read as Modbus RTU (response time, no answer, bad CRC, broadcast), copy,
// F8 and Shift+F8, and the status bar's counts; and a live capture on two
// pseudo-terminals, whose frames close while the line stays quiet and
// whose requests are settled as answers come, within a run only.
#include "tests/support/AppTestSupport.h"
#include "tests/support/ModalScript.h"

#include "core/CaptureFile.h"
#include "core/MessageText.h"
#include "frames/ModbusRtu.h"
#include "platform/Win1252.h"
#include "records/ValueCodes.h"
#include "res/ResourceIds.h"
#include "tests/serial/PtyPair.h"
#include "tests/support/ModbusDemoRecords.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CStatusBar.h"
#include "ui/shell/CVomarApp.h"
#include "ui/views/ComFramesView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t kMs = 1'000'000; // the capture's counter runs at 1 GHz
constexpr int64_t kByteNs = 100'000;

std::vector<uint8_t> WithCrc(std::vector<uint8_t> body) {
    const uint16_t nCrc = ModbusCrc(body);
    body.push_back(static_cast<uint8_t>(nCrc & 0xFF));
    body.push_back(static_cast<uint8_t>(nCrc >> 8));
    return body;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string strText;
    char szByte[4];
    for (const uint8_t b : bytes) {
        std::snprintf(szByte, sizeof szByte, "%02X", b);
        strText += (strText.empty() ? "" : " ") + std::string(szByte);
    }
    return strText;
}

class AppFramesTest : public ::testing::TestWithParam<const char*> {
  protected:
    void Start(const std::string& strDevice1, const std::string& strDevice2, bool bStopped,
               int nGapUs = 2000) {
        m_dir.WriteFile("VOMAR.INI",
                        TestSettings(strDevice1, strDevice2,
                                     "Sprache=" + std::string(GetParam()) +
                                         "\nStop-Modus=" + (bStopped ? "1" : "0") +
                                         "\nDatenanzeige=0\nAnzeige nach Millisekunden=1\n"
                                         "Anzeige nach empfangenen Zeichen=0\nDarstellung=Rahmen") +
                            "[Rahmen]\nPause=" + std::to_string(nGapUs) +
                            "\nProtokoll=Modbus RTU\n");
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
        ASSERT_TRUE(PumpUntil([this] { return Frame().isVisible(); }));
        ASSERT_NE(Frame().GetFramesView(), nullptr);
    }
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    ComFramesView& View() { return *Frame().GetFramesView(); }
    ComFramesModel& Model() { return *View().GetModel(); }
    std::string Text(int nId) { return Win1252ToUtf8(m_pApp->m_languageModule.LoadString(nId)); }
    std::string Cell(int nRow, int nColumn) {
        return Model().data(Model().index(nRow, nColumn)).toString().toStdString();
    }
    void Command(int nId) {
        QAction* pAction = Frame().FindCommand(nId);
        ASSERT_NE(pAction, nullptr) << nId;
        ASSERT_TRUE(pAction->isEnabled()) << nId;
        pAction->trigger();
    }
    // Loads the records as a capture file through File > Load Capture.
    void Load(const std::vector<ComRecord>& records) {
        CCaptureFileError error;
        ASSERT_TRUE(WriteCaptureBinary(m_dir.File("Frames.BIN"), records, error));
        m_dir.WriteFile("Frames.txt", "");
        RunScripted(Frame().FindCommand(ID_CAPTURE_LOAD), {[this](QWidget* pModal) {
                        auto* pChooser = qobject_cast<QFileDialog*>(pModal);
                        ASSERT_NE(pChooser, nullptr);
                        AcceptFile(pChooser, QString::fromStdString(m_dir.File("Frames.txt")));
                    }});
    }

    // Writes a frame on a port's line at once, as one piece.
    void Send(CPtyPair& pty, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(pty.Write(std::string(bytes.begin(), bytes.end())));
    }
    // Waits for the row count, the last rows having come without any
    // record after them.
    void AwaitRows(int nRows) {
        ASSERT_TRUE(PumpUntil([&] { return Model().rowCount() >= nRows; })) << Model().rowCount();
        EXPECT_EQ(Model().rowCount(), nRows);
    }
    // Waits for the status bar's counts of both ports: port, frames, bad
    // CRCs, requests without an answer.
    void ExpectFrameCounts(const std::vector<std::string>& first,
                           const std::vector<std::string>& second) {
        const std::string strCounts = Text(IDS_STATUS_FRAMES_MODBUS);
        const std::string strExpected =
            FormatMessageText(strCounts, first) + "; " + FormatMessageText(strCounts, second);
        EXPECT_TRUE(PumpUntil([&] {
            return Frame().GetPaneText(EStatusPane::Frames).toStdString() == strExpected;
        })) << Frame().GetPaneText(EStatusPane::Frames).toStdString();
    }
    bool BothOpen() { return Frame().IsPortOpen(1) && Frame().IsPortOpen(2); }
    bool IsWarning(int nRow) {
        return Model().data(Model().index(nRow, 0), Qt::ForegroundRole).isValid();
    }

    CTestApplication m_application;
    CScratchDir m_dir;
    // The lines' far ends stay open for as long as the window may read:
    // the window only goes first. A master closed under it is a device
    // gone away, which the window reports in a box.
    CPtyPair m_pty1, m_pty2;
    std::unique_ptr<CVomarApp> m_pApp;
};

TEST_P(AppFramesTest, LoadedFileShowsFramesReadAsModbusWithWarningsCopyAndF8) {
    Start("/nonexistent/a", "/nonexistent/b", true);
    EXPECT_TRUE(Frame().FindCommand(ID_ARRANGE_FRAMES)->isChecked());
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Layout).toStdString(),
              Text(IDS_STATUS_FRAMES_LAYOUT));

    const std::vector<uint8_t> read1 = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    const std::vector<uint8_t> answer1 = WithCrc({0x01, 0x03, 0x02, 0x12, 0x34});
    const std::vector<uint8_t> read2 = WithCrc({0x02, 0x03, 0x00, 0x00, 0x00, 0x01});
    std::vector<uint8_t> read1Bad = read1;
    read1Bad[5] = 0x02;
    const std::vector<uint8_t> read1BadFixed =
        WithCrc(std::vector<uint8_t>(read1Bad.begin(), read1Bad.end() - 2));
    const std::vector<uint8_t> broadcast = WithCrc({0x00, 0x06, 0x00, 0x10, 0x00, 0x01});
    std::vector<uint8_t> longBody = {0x09, 0x10, 0x00, 0x00, 0x00, 0x10, 0x20};
    for (uint8_t b = 0; b < 32; ++b)
        longBody.push_back(b);
    const std::vector<uint8_t> longRequest = WithCrc(longBody);

    std::vector<ComRecord> records;
    int64_t t = kMs;
    auto frame = [&](uint8_t nPort, const std::vector<uint8_t>& bytes, int64_t llPause) {
        t = AppendDemoFrame(records, nPort, bytes, t, kByteNs) - kByteNs + llPause;
    };
    frame(1, read1, 5 * kMs); // answered 5 ms after its last byte
    frame(2, answer1, 10 * kMs);
    frame(1, read2, 10 * kMs); // no answer: its port asks again
    frame(1, read1, 10 * kMs); // no answer: the broadcast follows
    frame(2, {0xAA, 0xBB}, kByteNs);
    ComRecord event = records.back();
    event.value = VALUE_BREAK;
    event.sinceStart = t;
    records.push_back(event); // a line event cuts the bytes around it
    t += kByteNs;
    frame(2, {0xCC, 0xDD}, 3 * kMs); // 3 ms > the 2 ms gap: two frames
    frame(2, {0x11, 0x22}, 10 * kMs);
    frame(1, read1Bad, 10 * kMs);
    frame(1, broadcast, 10 * kMs);
    frame(2, longRequest, 10 * kMs);
    for (size_t i = 0; i < records.size(); ++i)
        records[i].index = static_cast<int32_t>(i);
    Load(records);

    struct SRow {
        const char* pPort;
        std::string strBytes;
        std::string strUnit;
        std::string strCrc;
        std::string strResponse;
        bool bWarning;
    };
    const std::string strOk = Text(IDS_FRAME_CRC_OK);
    const std::string strNoAnswer = Text(IDS_FRAME_NO_ANSWER);
    const SRow rows[] = {
        {"COM1", Hex(read1), "1", strOk, "5.000 ms", false},
        {"COM2", Hex(answer1), "1", strOk, "5.000 ms", false},
        {"COM1", Hex(read2), "2", strOk, strNoAnswer, true},
        {"COM1", Hex(read1), "1", strOk, strNoAnswer, true},
        {"COM2", "AA BB", "", "", "", false},
        {"COM2", "<BRK>", "", "", "", true},
        {"COM2", "CC DD", "", "", "", false},
        {"COM2", "11 22", "", "", "", false},
        {"COM1", Hex(read1Bad), "1",
         FillArguments(Text(IDS_FRAME_CRC_BAD),
                       {Hex(std::vector<uint8_t>(read1BadFixed.end() - 2, read1BadFixed.end()))}),
         "", true},
        {"COM1", Hex(broadcast), "0", strOk, Text(IDS_FRAME_BROADCAST), false},
        {"COM2", Hex(longRequest), "9", strOk, "", false},
    };
    ASSERT_TRUE(PumpUntil([&] { return Model().rowCount() == int(std::size(rows)); }))
        << Model().rowCount();
    for (int nRow = 0; nRow < int(std::size(rows)); ++nRow) {
        SCOPED_TRACE(nRow);
        const SRow& row = rows[nRow];
        EXPECT_EQ(Cell(nRow, FRAME_COLUMN_NUMBER), std::to_string(nRow + 1));
        EXPECT_EQ(Cell(nRow, FRAME_COLUMN_PORT), row.pPort);
        EXPECT_EQ(Cell(nRow, FRAME_COLUMN_BYTES), row.strBytes);
        EXPECT_EQ(Cell(nRow, FRAME_COLUMN_UNIT), row.strUnit);
        EXPECT_EQ(Cell(nRow, FRAME_COLUMN_CRC), row.strCrc);
        EXPECT_EQ(Cell(nRow, FRAME_COLUMN_RESPONSE), row.strResponse);
        EXPECT_EQ(Model().data(Model().index(nRow, 0), Qt::ForegroundRole).isValid(), row.bWarning);
    }
    EXPECT_EQ(Cell(0, FRAME_COLUMN_FUNCTION), "0x03 Read Holding Registers");
    EXPECT_EQ(Cell(0, FRAME_COLUMN_LENGTH), "8");
    // In the records' time base, microseconds in a file's records made so.
    EXPECT_EQ(Cell(0, FRAME_COLUMN_TIME), "1000 \u00B5s");
    // The long frame is cut on screen, whole in its tooltip.
    EXPECT_LT(View().columnWidth(FRAME_COLUMN_BYTES),
              View().fontMetrics().horizontalAdvance(QString::fromStdString(rows[10].strBytes)));
    EXPECT_EQ(Model().data(Model().index(10, FRAME_COLUMN_BYTES), Qt::ToolTipRole).toString(),
              QString::fromStdString(rows[10].strBytes));

    // The status bar counts each port's frames, bad CRCs and requests
    // without an answer.
    ExpectFrameCounts({"1", "5", "1", "2"}, {"2", "5", "0", "0"});

    // F8 goes from warning to warning and round; Shift+F8 back.
    const int expected[] = {2, 3, 5, 8, 2};
    for (const int nRow : expected) {
        Command(ID_NEXT_LINE_EVENT);
        EXPECT_EQ(View().GetSelectedRecords(), std::vector<int>{nRow});
    }
    Command(ID_PREV_LINE_EVENT);
    EXPECT_EQ(View().GetSelectedRecords(), std::vector<int>{8});

    // Copy: the selected rows, tab-separated, the long frame whole.
    View().SelectRecords({9, 10});
    Command(ID_EDIT_COPY);
    std::string strCopied;
    for (const int nRow : {9, 10}) {
        for (int nColumn = 0; nColumn < kFrameColumns; ++nColumn)
            strCopied += (nColumn > 0 ? "\t" : "") + Cell(nRow, nColumn);
        strCopied += "\n";
    }
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), strCopied);
    EXPECT_NE(strCopied.find(rows[10].strBytes), std::string::npos);
    Command(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(View().GetSelectedRecords().size(), std::size(rows));

    // Clear Capture empties the layout.
    Command(ID_CAPTURE_CLEAR);
    EXPECT_TRUE(PumpUntil([&] { return Model().rowCount() == 0; }));
}

TEST_P(AppFramesTest, LiveFramesCloseOnQuietLinesAndRequestsSettleWithinTheirRun) {
    ASSERT_TRUE(m_pty1.Ok() && m_pty2.Ok());
    CModalCloser closer; // turns a box into a failure below, not a hang
    // A gap of 50 ms: a frame written at once never splits, however the
    // readers take it in on a busy machine.
    constexpr int kGapUs = 50000;
    Start(m_pty1.SlavePath(), m_pty2.SlavePath(), false, kGapUs);
    ASSERT_TRUE(BothOpen());

    const std::vector<uint8_t> read1 = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    const std::vector<uint8_t> answer1 = WithCrc({0x01, 0x03, 0x02, 0x12, 0x34});
    const std::vector<uint8_t> read2 = WithCrc({0x02, 0x03, 0x00, 0x00, 0x00, 0x01});
    const std::string strNoAnswer = Text(IDS_FRAME_NO_ANSWER);

    // The request shows once its line has been quiet for the gap, no byte
    // after it needed, waiting for its answer.
    Send(m_pty1, read1);
    AwaitRows(1);
    EXPECT_EQ(Cell(0, FRAME_COLUMN_PORT), "COM1");
    EXPECT_EQ(Cell(0, FRAME_COLUMN_BYTES), Hex(read1));
    EXPECT_EQ(Cell(0, FRAME_COLUMN_UNIT), "1");
    EXPECT_EQ(Cell(0, FRAME_COLUMN_CRC), Text(IDS_FRAME_CRC_OK));
    EXPECT_EQ(Cell(0, FRAME_COLUMN_RESPONSE), "");
    EXPECT_FALSE(IsWarning(0));

    // The answer comes: the request's row gets the response time, more than
    // the gap after which the request showed.
    Send(m_pty2, answer1);
    AwaitRows(2);
    EXPECT_EQ(Cell(1, FRAME_COLUMN_BYTES), Hex(answer1));
    const std::string strResponse = Cell(0, FRAME_COLUMN_RESPONSE);
    ASSERT_EQ(strResponse.substr(strResponse.size() < 3 ? 0 : strResponse.size() - 3), " ms")
        << strResponse;
    EXPECT_GT(std::stod(strResponse), kGapUs / 1000.0) << strResponse;
    EXPECT_EQ(Cell(1, FRAME_COLUMN_RESPONSE), strResponse);

    // A request followed by its port's next one got no answer.
    Send(m_pty1, read2);
    AwaitRows(3);
    EXPECT_EQ(Cell(2, FRAME_COLUMN_RESPONSE), "");
    Send(m_pty1, read1);
    AwaitRows(4);
    EXPECT_EQ(Cell(2, FRAME_COLUMN_RESPONSE), strNoAnswer);
    EXPECT_TRUE(IsWarning(2));
    EXPECT_EQ(Cell(3, FRAME_COLUMN_RESPONSE), "");
    ExpectFrameCounts({"1", "3", "0", "1"}, {"2", "1", "0", "0"});

    // A new run, by Stop and start or by the layout chosen again, starts
    // its clock again: the request still waiting at the end of the run
    // before is no business of its answers, and stays as it was, neither
    // answered nor without an answer. Each restart asks a unit of its own,
    // so no frame of the run before could be taken for its request.
    const std::vector<uint8_t> answer2 = WithCrc({0x02, 0x03, 0x02, 0x56, 0x78});
    struct SRestart {
        const char* pHow;
        std::vector<int> commands;
        std::vector<uint8_t> request, answer;
    };
    const SRestart restarts[] = {
        {"Stop, start", {ID_CAPTURE_STOP, ID_CAPTURE_STOP}, read1, answer1},
        // The new view reads the buffer again, then a new run starts.
        {"layout chosen again", {ID_ARRANGE_FRAMES}, read2, answer2},
    };
    for (const SRestart& restart : restarts) {
        SCOPED_TRACE(restart.pHow);
        Send(m_pty1, restart.request);
        AwaitRows(Model().rowCount() + 1);
        for (const int nCommand : restart.commands)
            Command(nCommand);
        ASSERT_TRUE(PumpUntil([&] { return BothOpen(); }));
        const int nRows = Model().rowCount();
        ASSERT_GT(nRows, 0);
        EXPECT_EQ(Cell(nRows - 1, FRAME_COLUMN_BYTES), Hex(restart.request));
        Send(m_pty2, restart.answer);
        AwaitRows(nRows + 1);
        EXPECT_EQ(Cell(nRows, FRAME_COLUMN_BYTES), Hex(restart.answer));
        EXPECT_EQ(Cell(nRows - 1, FRAME_COLUMN_RESPONSE), "");
        EXPECT_EQ(Cell(nRows, FRAME_COLUMN_RESPONSE), "");
        EXPECT_FALSE(IsWarning(nRows - 1));
    }
    EXPECT_TRUE(closer.Texts().isEmpty()) << closer.Texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Both, AppFramesTest, ::testing::Values("Deutsch", "English"));

} // namespace
