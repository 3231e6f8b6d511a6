// The status bar tells what the capture does, in both modules: each port's
// pane says open (device and line setting), not open (the reason in its
// tooltip) or file; the capture pane and the Stop command's check mark say
// "capturing" only while a port is open; the title names a loaded file; no
// text of the message area is cut unseen, and the time between two records
// goes with their selection.
#include "tests/support/AppTestSupport.h"
#include "tests/support/CMainFrameProbe.h"
#include "tests/support/ModalScript.h"

#include "core/CaptureFile.h"
#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "records/ComRecord.h"
#include "records/ValueCodes.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/serial/PtyPair.h"
#include "tests/support/CCaptureProbe.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CStatusPane.h"
#include "ui/shell/CVomarApp.h"
#include "ui/views/CCaptureView.h"
#include "ui/views/ComEditView.h"
#include "ui/views/ComListModel.h"
#include "ui/views/ComListView.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QStatusTipEvent>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <tuple>

// Failures show both texts, not their bytes.
void PrintTo(const QString& str, std::ostream* pOut) {
    *pOut << '"' << str.toStdString() << '"';
}

namespace {

class AppStatusTest : public ::testing::TestWithParam<const char*> {
  protected:
    // The program on these two devices, capturing unless strMore says
    // otherwise; the window is shown, so its panes are laid out.
    void Start(const std::string& strDevice1, const std::string& strDevice2,
               const std::string& strMore = "") {
        m_dir.WriteFile("VOMAR.INI",
                        TestSettings(strDevice1, strDevice2,
                                     std::string("Sprache=") + GetParam() + "\n" + strMore));
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
        ASSERT_TRUE(PumpUntil([this] { return Frame().isVisible(); }));
        // Wide enough for every pane's whole text.
        Frame().resize(2400, Frame().height());
        ASSERT_TRUE(PumpUntil([this] { return Frame().width() == 2400; }));
    }
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    CStatusBar& Bar() { return *CMainFrameProbe(Frame()).m_wndStatusBar; }
    CStatusPane& Pane(EStatusPane ePane) {
        auto* pPane = dynamic_cast<CStatusPane*>(Bar().GetPane(ePane));
        EXPECT_NE(pPane, nullptr);
        return *pPane;
    }
    QString Text(const std::string& str) { return QString::fromStdString(Win1252ToUtf8(str)); }
    QString ModuleText(int nId) { return Text(m_pApp->m_languageModule.LoadString(nId)); }
    QString Format(int nId, const std::vector<std::string>& values) {
        return Text(FormatMessageText(m_pApp->m_languageModule.LoadString(nId), values));
    }
    // Waits until the pane says strText (the panes follow the ports with
    // each timer tick).
    void ExpectPane(EStatusPane ePane, const QString& strText) {
        EXPECT_TRUE(PumpUntil([&] { return Frame().GetPaneText(ePane) == strText; }))
            << Frame().GetPaneText(ePane).toStdString() << " is not " << strText.toStdString();
    }
    bool StopShownChecked() { return Frame().FindCommand(ID_CAPTURE_STOP)->isChecked(); }
    void Feed(int nPort, int nValue) {
        Frame().OnReceivedChar(
            ReceivedChar{static_cast<uint8_t>(nPort), nValue, Frame().GetTimeStamp()});
    }
    // A capture file of nRecords records, alternating between ports 1 and 2,
    // the first record a framing error on port 1.
    void WriteCaptureFile(const std::string& strName, int nRecords) {
        std::vector<ComRecord> records(static_cast<size_t>(nRecords));
        for (int i = 0; i < nRecords; ++i) {
            ComRecord& r = records[static_cast<size_t>(i)];
            r.value = static_cast<int16_t>(i == 0 ? VALUE_FRAMING : 'A' + i % 26);
            r.index = i;
            r.port = static_cast<uint8_t>(1 + i % 2);
            r.firstPort = 1;
            r.secondPort = 2;
        }
        CCaptureFileError error;
        ASSERT_TRUE(WriteCaptureBinary(m_dir.File(strName), records, error));
    }
    void Load(const std::string& strName) {
        RunScripted(Frame().FindCommand(ID_CAPTURE_LOAD), {[this, strName](QWidget* pModal) {
                        auto* pChooser = qobject_cast<QFileDialog*>(pModal);
                        ASSERT_NE(pChooser, nullptr);
                        AcceptFile(pChooser, QString::fromStdString(m_dir.File(strName)));
                    }});
    }

    CTestApplication m_application;
    CScratchDir m_dir;
    // Devices for the ports; they outlive the program.
    CPtyPair m_pty1, m_pty2;
    std::unique_ptr<CVomarApp> m_pApp;
};

const QString kMissing = QString::fromLocal8Bit(std::strerror(ENOENT));

TEST_P(AppStatusTest, PortPanesSayOpenWithDeviceAndLineOrNotOpenWithTheReason) {
    CPtyPair& pty = m_pty1;
    ASSERT_TRUE(pty.Ok());
    CModalCloser closer; // the second port's failure, the first's vanishing
    // A pseudo-terminal takes any data bits and parity: the line says what
    // the settings asked.
    Start(pty.SlavePath(), "/nonexistent/b",
          "Stop-Modus=0\n[SchnittstellenParameter]\nBaudRate=19200\nDatenBits=7\nParitaet=E\n"
          "StopBits=2");
    ExpectPane(EStatusPane::FirstPort,
               Format(IDS_STATUS_PORT_OPEN, {"1", pty.SlavePath(), "19200 7E2", "0"}));
    EXPECT_FALSE(Pane(EStatusPane::FirstPort).IsCut());
    EXPECT_EQ(Pane(EStatusPane::FirstPort).toolTip(), "");
    // The second port says why, as its message box did.
    ExpectPane(EStatusPane::SecondPort, Format(IDS_STATUS_PORT_NOT_OPEN, {"2", "0"}));
    EXPECT_EQ(Pane(EStatusPane::SecondPort).toolTip(), "/nonexistent/b: " + kMissing);
    EXPECT_EQ(closer.Texts().size(), 1) << closer.Texts().join('|').toStdString();
    // One port is enough to capture.
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Capture), ModuleText(IDS_STATUS_RUNNING));
    EXPECT_FALSE(StopShownChecked());

    // The count of line events follows the capture.
    Feed(1, VALUE_FRAMING);
    Feed(1, VALUE_PARITY);
    Frame().UpdateStatusBar();
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::FirstPort),
              Format(IDS_STATUS_PORT_OPEN, {"1", pty.SlavePath(), "19200 7E2", "2"}));

    // Stopped by the user: both say so in their tooltips, with the way on.
    Frame().FindCommand(ID_CAPTURE_STOP)->trigger();
    EXPECT_TRUE(Frame().IsCommandChecked(ID_CAPTURE_STOP));
    for (const auto& [ePane, strPort, strEvents] :
         {std::tuple{EStatusPane::FirstPort, "1", "2"},
          std::tuple{EStatusPane::SecondPort, "2", "0"}}) {
        EXPECT_EQ(Frame().GetPaneText(ePane),
                  Format(IDS_STATUS_PORT_NOT_OPEN, {strPort, strEvents}));
        EXPECT_EQ(Pane(ePane).toolTip(), ModuleText(IDS_PORT_STOPPED_TIP));
    }
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Capture), ModuleText(IDS_STATUS_STOPPED));
    EXPECT_TRUE(StopShownChecked());

    // Started again, then the device goes away: not open, with the message
    // it gave as the reason, and nothing captures any more.
    Frame().FindCommand(ID_CAPTURE_STOP)->trigger();
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::FirstPort),
              Format(IDS_STATUS_PORT_OPEN, {"1", pty.SlavePath(), "19200 7E2", "0"}));
    pty.CloseMaster();
    ExpectPane(EStatusPane::FirstPort, Format(IDS_STATUS_PORT_NOT_OPEN, {"1", "1"}));
    EXPECT_EQ(Pane(EStatusPane::FirstPort).toolTip(),
              Text(FillArguments(m_pApp->m_languageModule.LoadString(IDS_DEVICE_VANISHED),
                                 {"COM1", pty.SlavePath()})));
    ExpectPane(EStatusPane::Capture, ModuleText(IDS_STATUS_STOPPED));
    EXPECT_TRUE(StopShownChecked());
}

// With both ports failing nothing captures: the capture pane and the Stop
// command say so. Stop is then a new try; the settings keep the user's own
// choice, so the next start tries the ports again too.
TEST_P(AppStatusTest, BothPortsFailingIsNoCapture) {
    CModalCloser closer;
    Start("/nonexistent/a", "/nonexistent/b", "Stop-Modus=0");
    EXPECT_EQ(closer.Texts().size(), 2) << closer.Texts().join('|').toStdString();
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Capture), ModuleText(IDS_STATUS_STOPPED));
    EXPECT_TRUE(StopShownChecked());
    EXPECT_FALSE(Frame().IsCommandChecked(ID_CAPTURE_STOP));
    for (const auto& [ePane, strDevice] : {std::pair{EStatusPane::FirstPort, "/nonexistent/a"},
                                           std::pair{EStatusPane::SecondPort, "/nonexistent/b"}}) {
        EXPECT_EQ(Pane(ePane).toolTip(), strDevice + (": " + kMissing));
    }

    // Choosing Stop tries again: both ports fail once more, and it is still
    // no capture.
    closer.Clear();
    Frame().FindCommand(ID_CAPTURE_STOP)->trigger();
    EXPECT_EQ(closer.Texts().size(), 2) << closer.Texts().join('|').toStdString();
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Capture), ModuleText(IDS_STATUS_STOPPED));
    EXPECT_TRUE(StopShownChecked());

    m_pApp->ExitInstance();
    EXPECT_NE(m_dir.ReadFile("VOMAR.INI").find("Stop-Modus=0"), std::string::npos);
}

// Records loaded from a file: both panes say "file" and name it in their
// tooltips, the title names it, and no capture runs until Stop starts a new
// one, which ends all of that.
TEST_P(AppStatusTest, LoadedFileShowsInThePanesAndTheTitleUntilANewRun) {
    ASSERT_TRUE(m_pty1.Ok() && m_pty2.Ok());
    Start(m_pty1.SlavePath(), m_pty2.SlavePath(), "Stop-Modus=0");
    const QString strTitle = ModuleText(IDR_MAINFRAME) + " - " + ModuleText(IDS_DOC_TITLE);
    EXPECT_EQ(Frame().windowTitle(), strTitle);
    EXPECT_FALSE(StopShownChecked());

    WriteCaptureFile("Ten.BIN", 10);
    Load("Ten.txt");
    ASSERT_EQ(Frame().GetCount(), 10);
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::FirstPort),
              Format(IDS_STATUS_PORT_FILE, {"1", "1"}));
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::SecondPort),
              Format(IDS_STATUS_PORT_FILE, {"2", "0"}));
    EXPECT_EQ(Pane(EStatusPane::SecondPort).toolTip(),
              Format(IDS_PORT_FILE_TIP, {m_dir.File("Ten.BIN")}));
    EXPECT_EQ(Frame().windowTitle(), ModuleText(IDR_MAINFRAME) + " - Ten.BIN");
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Capture), ModuleText(IDS_STATUS_STOPPED));
    EXPECT_TRUE(StopShownChecked());
    // The user did not stop: the ports follow the settings as before.
    EXPECT_FALSE(Frame().IsCommandChecked(ID_CAPTURE_STOP));

    // A timer tick changes none of it.
    PumpFor(200);
    EXPECT_EQ(Frame().windowTitle(), ModuleText(IDR_MAINFRAME) + " - Ten.BIN");
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::FirstPort),
              Format(IDS_STATUS_PORT_FILE, {"1", "1"}));

    // Stop starts a new run on the ports.
    Frame().FindCommand(ID_CAPTURE_STOP)->trigger();
    EXPECT_EQ(Frame().GetCount(), 0);
    EXPECT_EQ(Frame().windowTitle(), strTitle);
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::FirstPort),
              Format(IDS_STATUS_PORT_OPEN, {"1", m_pty1.SlavePath(), "1200 8N1", "0"}));
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Capture), ModuleText(IDS_STATUS_RUNNING));
    EXPECT_FALSE(StopShownChecked());
}

// A passing message or menu tip takes the room it needs from the ports'
// panes, which shorten meanwhile, and never pushes the window wider; what
// still does not fit is shortened and whole in the tooltip. Once it has
// gone, the ports' panes show their texts whole again.
TEST_P(AppStatusTest, MessageAreaTextIsWholeOrWholeInTheTooltip) {
    Start("/nonexistent/a", "/nonexistent/b", "Stop-Modus=1");
    CStatusPane& area = Pane(EStatusPane::SelectionSpan);
    const QString strLong = ModuleText(IDS_FIFO_WARNING);
    const QString strMedium = ModuleText(IDS_FIND_WRAPPED);
    const struct {
        int nWidth;
        QString strText;
        bool bWhole;
    } cases[] = {
        {1060, strMedium, true},
        {1060, strLong, false},
        {4000, strMedium, true},
        {4000, strLong, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nWidth) + " " + c.strText.toStdString());
        Frame().resize(c.nWidth, Frame().height());
        ASSERT_TRUE(PumpUntil([&] { return Bar().width() == c.nWidth; }));
        QStatusTipEvent tip(c.strText);
        QCoreApplication::sendEvent(&Frame(), &tip);
        PumpFor(50);
        EXPECT_EQ(Frame().width(), c.nWidth);
        EXPECT_EQ(Frame().GetPaneText(EStatusPane::Message), c.strText);
        if (c.bWhole) {
            EXPECT_EQ(area.text(), c.strText);
            EXPECT_EQ(area.toolTip(), "");
        } else {
            EXPECT_NE(area.text(), c.strText);
            EXPECT_TRUE(area.text().endsWith(QChar(0x2026))) << area.text().toStdString();
            EXPECT_EQ(area.toolTip(), c.strText);
        }
        // The message gone, the area is empty again and the ports' panes
        // have their room back.
        QStatusTipEvent none{QString()};
        QCoreApplication::sendEvent(&Frame(), &none);
        PumpFor(50);
        EXPECT_EQ(area.text(), "");
        EXPECT_EQ(area.toolTip(), "");
        EXPECT_FALSE(Pane(EStatusPane::FirstPort).IsCut());
        EXPECT_FALSE(Pane(EStatusPane::SecondPort).IsCut());
    }
}

// The time between two selected records goes with their selection: when
// new records, rows the table drops, Clear View or Clear Capture take the
// selection away, in either layout, and stays while it does.
TEST_P(AppStatusTest, SelectionSpanGoesWithTheSelection) {
    const struct {
        const char* pWhat;
        std::function<void()> act;
    } cases[] = {
        {"records arrive",
         [this] {
             for (int i = 0; i < 4; ++i)
                 Feed(1 + i % 2, 'a' + i);
             Frame().ForceRefresh();
             ASSERT_TRUE(PumpUntil([this] { return CCaptureProbe(Frame()).m_nShown == 10; }));
         }},
        {"the table drops the selected rows",
         [this] {
             for (int i = 0; i < ComListModel::kMaxRows; ++i)
                 Feed(1 + i % 2, 'a' + i % 26);
             Frame().ForceRefresh();
             ASSERT_TRUE(PumpUntil(
                 [this] { return CCaptureProbe(Frame()).m_nShown == 6 + ComListModel::kMaxRows; }));
         }},
        {"Clear View", [this] { Frame().FindCommand(ID_EDIT_CLEAR_ALL)->trigger(); }},
        {"Clear Capture", [this] { Frame().FindCommand(ID_CAPTURE_CLEAR)->trigger(); }},
    };
    CModalCloser closer;
    for (const char* pLayout : {"Horizontal", "Vertikal"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(pLayout) + ", " + c.pWhat);
            Start("/nonexistent/a", "/nonexistent/b",
                  std::string("Stop-Modus=1\nDatenanzeige=0\nDarstellung=") + pLayout);
            for (int i = 0; i < 6; ++i)
                Feed(1 + i % 2, 'A' + i);
            Frame().RefillView();
            CCaptureView* pView = Frame().IsHorizontalLayout()
                                      ? static_cast<CCaptureView*>(Frame().GetEditView())
                                      : static_cast<CCaptureView*>(Frame().GetListView());
            ASSERT_NE(pView, nullptr);
            pView->SelectRecords({1, 4});
            const QString strSpan = Frame().GetPaneText(EStatusPane::SelectionSpan);
            ASSERT_FALSE(strSpan.isEmpty());
            ASSERT_EQ(Pane(EStatusPane::SelectionSpan).text(), strSpan);
            c.act();
            // The span stays exactly while the two records stay selected.
            const QString strExpected =
                pView->GetSelectedRecords().size() >= 2 ? strSpan : QString();
            EXPECT_EQ(Frame().GetPaneText(EStatusPane::SelectionSpan), strExpected);
            EXPECT_EQ(Pane(EStatusPane::SelectionSpan).text(), strExpected);
            m_pApp.reset();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, AppStatusTest, ::testing::Values("Deutsch", "English"));

} // namespace
