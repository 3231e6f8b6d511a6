// The application on Qt's offscreen platform: start-up with each module and
// with broken ones, the settings it starts from and saves, the commands of
// the main frame, its status panes and the layout switches.
#include "tests/support/AppTestSupport.h"
#include "tests/support/CMainFrameProbe.h"

#include "platform/CProfileFile.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "res/ExecutableStrings.h"
#include "res/ResourceIds.h"
#include "serial/ComReaderThread.h"
#include "settings/CSettings.h"
#include "tests/support/CCaptureProbe.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/COemBitmap.h"
#include "ui/shell/CVomarApp.h"
#include "ui/shell/PrintfDouble.h"
#include "ui/views/ComEditFrame.h"
#include "ui/views/ComEditView.h"
#include "ui/views/ComListFrame.h"
#include "ui/views/ComListModel.h"
#include "ui/views/ComListView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <pty.h>
#include <set>
#include <unistd.h>

namespace {

// Runs the whole application in the test process and checks it through its commands, status panes,
// child view and saved settings. Start writes a settings file into a scratch directory, creates
// CVomarApp on it and runs InitInstance; Command then triggers menu actions and Feed hands records
// to the frame without any port. Expected texts are read from the same language module the program
// loaded, converted from Windows-1252 to the UTF-8 that QString takes. Many tests start with
// Stop-Modus=1 so that no port is opened, and m_closer collects the texts of message boxes, which
// must often be none.
QString Text(const std::string& str) {
    return QString::fromStdString(Win1252ToUtf8(str));
}

// Walks the submenus recursively. Entries of other kinds add no number themselves, but their
// children are still visited, and the set merges a command that appears in several places.
void CollectCommands(const std::vector<CMenuEntry>& entries, std::set<int>& commands) {
    for (const CMenuEntry& entry : entries) {
        if (entry.m_eKind == CMenuEntry::Command)
            commands.insert(entry.m_nId);
        CollectCommands(entry.m_children, commands);
    }
}

// Two pseudo-terminals whose device ends stand in for the two ports.
class CPtyPair {
  public:
    CPtyPair() {
        for (int i = 0; i < 2; ++i) {
            int nSlave = -1;
            char name[256] = {};
            // The master stays open, which keeps the device path usable, while the slave is closed
            // so that the program can open it by name. If openpty fails, the master stays -1 and
            // the name empty.
            if (::openpty(&m_masters[i], &nSlave, name, nullptr, nullptr) == 0) {
                m_names[i] = name;
                ::close(nSlave);
            }
        }
    }
    ~CPtyPair() {
        // An entry still at -1 comes from a pair that could not be created.
        for (int fd : m_masters)
            if (fd >= 0)
                ::close(fd);
    }
    const std::string& Name(int i) const { return m_names[i]; }

  private:
    int m_masters[2] = {-1, -1};
    std::string m_names[2];
};

class AppFrameTest : public ::testing::Test {
  protected:
    // Starts the program on a settings file with these general settings and
    // ports that do not exist. The splash window stays away unless asked.
    bool Start(const std::string& strGeneral, const std::string& strDevice1 = "/nonexistent/a",
               const std::string& strDevice2 = "/nonexistent/b",
               const QStringList& arguments = {"-Embedding"}) {
        // Written anew for each start. Loops that start a running program again release m_pApp
        // first, so the old program is gone before its settings file is replaced.
        m_dir.WriteFile("VOMAR.INI", TestSettings(strDevice1, strDevice2, strGeneral));
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        // False means that start-up ended early. The failure tests then find m_pMainFrame null, so
        // Frame() may be used only after a successful start.
        return m_pApp->InitInstance(arguments);
    }
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    QString ModuleText(int nId) { return Text(m_pApp->m_languageModule.LoadString(nId)); }
    void Command(int nId) {
        QAction* pAction = Frame().FindCommand(nId);
        // A fatal assertion in this helper leaves the helper, not the calling test, which goes on
        // with the command not run.
        ASSERT_NE(pAction, nullptr) << nId;
        // trigger() does nothing on a disabled action, so without this check a disabled command
        // would pass unnoticed here.
        ASSERT_TRUE(pAction->isEnabled()) << nId;
        pAction->trigger();
    }
    bool Checked(int nId) { return Frame().IsCommandChecked(nId); }
    // Ports alternate and values run through the digits: record 0 is port 1 with 0x30, record 1
    // port 2 with 0x31, record 10 port 1 with 0x30 again. The frame's handler is called directly,
    // so this works with the ports closed.
    void Feed(int nRecords) {
        for (int i = 0; i < nRecords; ++i)
            Frame().OnReceivedChar(ReceivedChar{static_cast<uint8_t>(1 + i % 2), 0x30 + i % 10,
                                                Frame().GetTimeStamp()});
    }

    CTestApplication m_application; // before everything that needs it
    CScratchDir m_dir;
    CModalCloser m_closer;
    // Declared last and so destroyed first, while the application object, the scratch directory
    // and the closer still exist.
    std::unique_ptr<CVomarApp> m_pApp;
};

TEST_F(AppFrameTest, StartsWithEachModuleFromTheExecutablesDirectory) {
    // Only the name of "Sprache" counts: a directory before it is dropped.
    for (const char* pLanguage : {"Deutsch", "English", "../elsewhere/English"}) {
        SCOPED_TRACE(pLanguage);
        ASSERT_TRUE(Start(std::string("Sprache=") + pLanguage + "\nStop-Modus=1"));
        // "../elsewhere/English" must also give English.DLL in the scratch directory, where
        // nothing called elsewhere is created.
        EXPECT_EQ(m_pApp->m_languageModule.GetPath(),
                  m_dir.File(std::string(pLanguage).find("English") != std::string::npos
                                 ? "English.DLL"
                                 : "Deutsch.DLL"));
        EXPECT_TRUE(m_closer.Texts().isEmpty()) << m_closer.Texts().join("|").toStdString();
        EXPECT_EQ(Frame().windowTitle(),
                  ModuleText(IDR_MAINFRAME) + " - " + ModuleText(IDS_DOC_TITLE));
        // No New or Open: there is only ever one child window.
        EXPECT_EQ(Frame().FindCommand(ID_FILE_NEW), nullptr);
        EXPECT_EQ(Frame().FindCommand(ID_FILE_OPEN), nullptr);
        // Every command of the menus is enabled.
        for (int nId : {ID_PORT_SETTINGS, ID_TRIGGER_SETTINGS, ID_TIME_BASE, ID_BUFFER_SIZE,
                        ID_HELP_TEXT, ID_LOGGING, ID_LANGUAGE, ID_CAPTURE_SAVE, ID_CAPTURE_LOAD,
                        ID_FILE_PRINT, ID_FILE_PRINT_SETUP, ID_FILE_PRINT_PREVIEW}) {
            ASSERT_NE(Frame().FindCommand(nId), nullptr) << nId;
            EXPECT_TRUE(Frame().FindCommand(nId)->isEnabled()) << nId;
        }
        for (int nId : {ID_DISPLAY_HEX, ID_DISPLAY_PURE_HEX, ID_DISPLAY_ASCII, ID_CAPTURE_STOP,
                        ID_ARRANGE_HORIZONTAL, ID_ARRANGE_VERTICAL}) {
            ASSERT_NE(Frame().FindCommand(nId), nullptr) << nId;
            EXPECT_TRUE(Frame().FindCommand(nId)->isCheckable()) << nId;
            EXPECT_TRUE(Frame().FindCommand(nId)->isEnabled()) << nId;
        }
        // Defaults: hexadecimal, the edit view, stopped as asked.
        EXPECT_TRUE(Checked(ID_DISPLAY_HEX));
        EXPECT_TRUE(Checked(ID_ARRANGE_HORIZONTAL));
        EXPECT_NE(dynamic_cast<ComEditFrame*>(m_pApp->GetChild()), nullptr);
        EXPECT_EQ(Frame().GetPaneText(EStatusPane::Capture), ModuleText(IDS_STATUS_STOPPED));
        EXPECT_EQ(Frame().GetPaneText(EStatusPane::Layout), ModuleText(IDS_STATUS_HORIZONTAL));
        EXPECT_EQ(Frame().GetPaneText(EStatusPane::DisplayMode), ModuleText(IDS_STATUS_HEX));
        // Each pane is as wide as its indicator string.
        const QLabel* pPane =
            CMainFrameProbe(Frame()).m_wndStatusBar->GetPane(EStatusPane::Capture);
        ASSERT_NE(pPane, nullptr);
        // The pane may be wider than the text but must not cut it off. The width is measured with
        // the pane's own font.
        EXPECT_GE(pPane->width(),
                  pPane->fontMetrics().horizontalAdvance(ModuleText(IDS_STATUS_STOPPED)));
        // Ends this program before the next pass writes a new settings file and starts another.
        m_pApp.reset();
    }
}

// A menu command works or is visibly disabled, in every module: each has a
// handler (the frame's command table or the application object) and is
// enabled, or is one the program leaves disabled on purpose. No handler
// waits for a command that no menu offers.
TEST_F(AppFrameTest, EveryMenuCommandIsHandledOrDeliberatelyDisabled) {
    // Menu commands left disabled on purpose: none at present.
    const std::set<int> leftDisabled;
    for (const char* pLanguage : {"Deutsch", "English"}) {
        SCOPED_TRACE(pLanguage);
        ASSERT_TRUE(Start(std::string("Sprache=") + pLanguage + "\nStop-Modus=1"));
        std::vector<CMenuEntry> entries;
        // The menu is read from the module itself, not from the frame, so a command the frame
        // failed to create is noticed below.
        ASSERT_TRUE(m_pApp->m_languageModule.LoadMenu(IDR_MAINFRAME, entries));
        std::set<int> menuCommands;
        CollectCommands(entries, menuCommands);
        const std::set<int> handled = CMainFrameProbe(Frame()).HandledCommands();
        for (int nId : menuCommands) {
            const bool bHandled = handled.count(nId) != 0;
            // Unequal flags mean that exactly one holds. A command that is neither handled nor
            // listed fails, and so does one that is both, which catches an outdated entry in the
            // list.
            EXPECT_NE(bHandled, leftDisabled.count(nId) != 0) << nId;
            const QAction* pAction = Frame().FindCommand(nId);
            ASSERT_NE(pAction, nullptr) << nId;
            EXPECT_EQ(pAction->isEnabled(), bHandled) << nId;
        }
        // The opposite direction: a handler whose command is in no menu fails here.
        for (int nId : handled)
            EXPECT_EQ(menuCommands.count(nId), 1u) << nId;
        m_pApp.reset();
    }
}

TEST_F(AppFrameTest, MissingOrInvalidModuleEndsStartUpWithTheExecutablesMessage) {
    m_dir.WriteFile("Kaputt.DLL", "this is not a resource file\n");
    {
        // A real module cut short.
        std::string strModule = m_dir.ReadFile("Deutsch.DLL");
        // The first half still looks like a resource file, so this case gets past the check that
        // stops Kaputt.DLL and fails at the checksum.
        strModule.resize(strModule.size() / 2);
        m_dir.WriteFile("Halb.DLL", strModule);
    }
    // The executable's text, then the file and what was wrong with it.
    const QString strMessage = Text(ExecutableString(IDS_RESOURCE_DLL_ERROR)) + "\n";
    const struct {
        const char* pLanguage;
        const char* pReason;
    } cases[] = {
        {"Klingonisch", "No such file or directory"},
        {"Kaputt", "not a resource file"},
        {"Halb", "damaged: its checksum is missing or does not match"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pLanguage);
        // The closer gathers texts across starts, and each pass compares the whole list.
        m_closer.Clear();
        EXPECT_FALSE(Start(std::string("Sprache=") + c.pLanguage));
        EXPECT_EQ(m_pApp->m_pMainFrame, nullptr);
        // Comparing the whole list also proves that a single box appeared. Its text is the
        // message, a line break, the full path, a colon and the reason.
        EXPECT_EQ(m_closer.Texts(), QStringList{strMessage +
                                                QString::fromStdString(
                                                    m_dir.File(c.pLanguage + std::string(".DLL"))) +
                                                ": " + c.pReason});
    }
}

// Qt's own texts speak the module's language: the edit view's context menu.
TEST_F(AppFrameTest, QtsOwnTextsFollowTheModule) {
    const struct {
        const char* pLanguage;
        QStringList texts;
    } cases[] = {
        {"Deutsch", {"&Kopieren", "Alles ausw\u00e4hlen"}},
        {"English", {"&Copy", "Select All"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pLanguage);
        ASSERT_TRUE(Start(std::string("Sprache=") + c.pLanguage + "\nStop-Modus=1"));
        auto* pFrame = dynamic_cast<ComEditFrame*>(m_pApp->GetChild());
        ASSERT_NE(pFrame, nullptr);
        QStringList texts;
        {
            // A child of the view: gone before the view is.
            std::unique_ptr<QMenu> pMenu(pFrame->GetView()->createStandardContextMenu());
            // Qt appends the shortcut after a tab, so "&Copy\tCtrl+C" is reduced to "&Copy" before
            // the comparison.
            for (const QAction* pAction : pMenu->actions())
                texts << pAction->text().section('\t', 0, 0);
        }
        // Just the listed entries are looked for; others in the menu do not matter.
        for (const QString& strText : c.texts)
            EXPECT_TRUE(texts.contains(strText)) << texts.join('|').toStdString();
        m_pApp.reset();
    }
}

TEST_F(AppFrameTest, ModuleLackingAnIndicatorStringEndsStartUpWithTheStatusBarFailure) {
    // Modules are loaded from the program's directory, so the fixture has to be copied there
    // first.
    m_dir.CopyFrom(VOMAR_APP_FIXTURES "/NoPane.DLL", "NoPane.DLL");
    EXPECT_FALSE(Start("Sprache=NoPane"));
    EXPECT_EQ(m_pApp->m_pMainFrame, nullptr);
    CResourceModule module;
    // The module loads without trouble on its own, so the start fails for the string it lacks and
    // not for a damaged file. It also supplies the expected message.
    ASSERT_TRUE(module.Load(m_dir.File("NoPane.DLL")));
    EXPECT_EQ(m_closer.Texts(), QStringList{Text(module.LoadString(IDS_STATUSBAR_CREATE_FAILED))});
    // Start-up ended before the frame existed: no settings were written.
    EXPECT_EQ(m_dir.ReadFile("VOMAR.INI").find("Anzeige="), std::string::npos);
}

TEST_F(AppFrameTest, AnyLayoutButHorizontalStartsTheListAndIsSavedAsVertikal) {
    // The lower-case spelling is deliberate input: it differs from the "Vertikal" expected in the
    // saved file, so the check below shows that the name was rewritten.
    ASSERT_TRUE(Start("Darstellung=vertikal\nStop-Modus=1"));
    EXPECT_NE(dynamic_cast<ComListFrame*>(m_pApp->GetChild()), nullptr);
    EXPECT_NE(Frame().GetListView(), nullptr);
    EXPECT_TRUE(Checked(ID_ARRANGE_VERTICAL));
    EXPECT_FALSE(Checked(ID_ARRANGE_HORIZONTAL));
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Layout), ModuleText(IDS_STATUS_VERTICAL));
    // The settings have to be on disk after this call, so the file is read afterwards.
    m_pApp->ExitInstance();
    const std::string strSaved = m_dir.ReadFile("VOMAR.INI");
    EXPECT_NE(strSaved.find("Darstellung=Vertikal"), std::string::npos) << strSaved;
    EXPECT_NE(strSaved.find("Stop-Modus=1"), std::string::npos) << strSaved;
}

TEST_F(AppFrameTest, StopModeStartsWithStopCheckedAndPortsClosed) {
    ASSERT_TRUE(Start("Stop-Modus=1"));
    EXPECT_TRUE(Checked(ID_CAPTURE_STOP));
    // A null reader means that the port is not open.
    EXPECT_EQ(CCaptureProbe(Frame()).m_pReader1, nullptr);
    EXPECT_EQ(CCaptureProbe(Frame()).m_pReader2, nullptr);
    // Start's default devices do not exist, so an attempt to open them would have left failure
    // messages here.
    EXPECT_TRUE(m_closer.Texts().isEmpty());
}

TEST_F(AppFrameTest, DisplayCommandsMoveTheCheckMarkAndPaneThree) {
    ASSERT_TRUE(Start("Stop-Modus=1\nAnzeige=Hexadezimal"));
    struct SCase {
        int nCommand;
        int nPaneString;
        const char* pSetting;
    };
    // The second pure hex entry repeats a command that is already checked: it must stay checked,
    // not toggle off.
    const SCase cases[] = {
        {ID_DISPLAY_ASCII, IDS_STATUS_ASCII, "ASCII-Anzeige"},
        {ID_DISPLAY_PURE_HEX, IDS_STATUS_PURE_HEX, "Reine Hexanzeige"},
        {ID_DISPLAY_PURE_HEX, IDS_STATUS_PURE_HEX, "Reine Hexanzeige"}, // already checked
        {ID_DISPLAY_HEX, IDS_STATUS_HEX, "Hexadezimal"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pSetting);
        Command(c.nCommand);
        for (int nId : {ID_DISPLAY_HEX, ID_DISPLAY_PURE_HEX, ID_DISPLAY_ASCII})
            EXPECT_EQ(Checked(nId), nId == c.nCommand) << nId;
        EXPECT_EQ(Frame().GetPaneText(EStatusPane::DisplayMode), ModuleText(c.nPaneString));
        // The setting holds the German name from the settings file whatever the module's language.
        EXPECT_EQ(Frame().GetSettings().m_strDisplay, c.pSetting);
    }
    // Records taken in afterwards carry the mode; those before keep theirs.
    Command(ID_DISPLAY_ASCII);
    Feed(1);
    // The record stores its own mode, 2 for ASCII and 1 for pure hex. The first record must still
    // hold 2 after the switch below, so old records are not restamped.
    EXPECT_EQ(Frame().GetCurrentBuffer()[0].displayMode, 2);
    Command(ID_DISPLAY_PURE_HEX);
    Feed(1);
    EXPECT_EQ(Frame().GetCurrentBuffer()[0].displayMode, 2);
    EXPECT_EQ(Frame().GetCurrentBuffer()[1].displayMode, 1);
}

// The exclusive choices of the menu are radio items, one group each, in
// every module; the stop command is a check mark of its own.
TEST_F(AppFrameTest, DisplayModesAndLayoutsAreRadioGroups) {
    for (const char* pLanguage : {"Deutsch", "English"}) {
        SCOPED_TRACE(pLanguage);
        ASSERT_TRUE(Start(std::string("Sprache=") + pLanguage + "\nStop-Modus=1"));
        for (const std::vector<int>& group :
             {std::vector<int>{ID_DISPLAY_HEX, ID_DISPLAY_PURE_HEX, ID_DISPLAY_ASCII},
              std::vector<int>{ID_ARRANGE_HORIZONTAL, ID_ARRANGE_VERTICAL, ID_ARRANGE_FRAMES}}) {
            const QActionGroup* pGroup = Frame().FindCommand(group.front())->actionGroup();
            ASSERT_NE(pGroup, nullptr);
            EXPECT_TRUE(pGroup->isExclusive());
            // The equal size together with the loop below proves that the group holds these
            // actions and no others.
            EXPECT_EQ(pGroup->actions().size(), static_cast<qsizetype>(group.size()));
            for (int nId : group)
                EXPECT_EQ(Frame().FindCommand(nId)->actionGroup(), pGroup) << nId;
        }
        EXPECT_NE(Frame().FindCommand(ID_DISPLAY_HEX)->actionGroup(),
                  Frame().FindCommand(ID_ARRANGE_VERTICAL)->actionGroup());
        // Without a group, the stop command can be switched on and off independently of the
        // choices above.
        EXPECT_EQ(Frame().FindCommand(ID_CAPTURE_STOP)->actionGroup(), nullptr);
        // Choosing the layout shown keeps it chosen.
        Command(ID_ARRANGE_HORIZONTAL);
        EXPECT_TRUE(Checked(ID_ARRANGE_HORIZONTAL));
        EXPECT_FALSE(Checked(ID_ARRANGE_VERTICAL));
        Command(ID_ARRANGE_VERTICAL);
        EXPECT_FALSE(Checked(ID_ARRANGE_HORIZONTAL));
        EXPECT_TRUE(Checked(ID_ARRANGE_VERTICAL));
        EXPECT_NE(dynamic_cast<ComListFrame*>(m_pApp->GetChild()), nullptr);
        m_pApp.reset();
    }
}

TEST_F(AppFrameTest, UnknownDisplayNameChecksNoModeAndRendersHex) {
    ASSERT_TRUE(Start("Stop-Modus=1\nAnzeige=Oktal"));
    for (int nId : {ID_DISPLAY_HEX, ID_DISPLAY_PURE_HEX, ID_DISPLAY_ASCII})
        EXPECT_FALSE(Checked(nId)) << nId;
    // The pane falls back to hexadecimal although no radio item is checked, so the pane and the
    // check marks can differ after an unknown name.
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::DisplayMode), ModuleText(IDS_STATUS_HEX));
}

TEST_F(AppFrameTest, StopTwiceClosesAndReopensBothPorts) {
    CPtyPair ptys;
    // Real device paths, because this test needs both ports to open. Stop-Modus=0 makes the
    // program open them at start.
    ASSERT_TRUE(Start("Stop-Modus=0", ptys.Name(0), ptys.Name(1)));
    EXPECT_TRUE(m_closer.Texts().isEmpty()) << m_closer.Texts().join("|").toStdString();
    ASSERT_NE(CCaptureProbe(Frame()).m_pReader1, nullptr);
    ASSERT_NE(CCaptureProbe(Frame()).m_pReader2, nullptr);
    EXPECT_TRUE(CCaptureProbe(Frame()).m_pReader1->IsActive());
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Capture), ModuleText(IDS_STATUS_RUNNING));

    Command(ID_CAPTURE_STOP);
    EXPECT_TRUE(Checked(ID_CAPTURE_STOP));
    // Stopping does more than pause: both readers are gone, and the setting and the pane change
    // with them.
    EXPECT_EQ(CCaptureProbe(Frame()).m_pReader1, nullptr);
    EXPECT_EQ(CCaptureProbe(Frame()).m_pReader2, nullptr);
    EXPECT_EQ(Frame().GetSettings().m_nStopMode, 1);
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Capture), ModuleText(IDS_STATUS_STOPPED));

    Command(ID_CAPTURE_STOP);
    EXPECT_FALSE(Checked(ID_CAPTURE_STOP));
    // The second command toggles back and has to create readers again on the same devices, whose
    // masters were open all along.
    ASSERT_NE(CCaptureProbe(Frame()).m_pReader1, nullptr);
    EXPECT_TRUE(CCaptureProbe(Frame()).m_pReader1->IsActive());
    EXPECT_TRUE(CCaptureProbe(Frame()).m_pReader2->IsActive());
    EXPECT_EQ(Frame().GetSettings().m_nStopMode, 0);
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Capture), ModuleText(IDS_STATUS_RUNNING));
    EXPECT_TRUE(m_closer.Texts().isEmpty());
}

TEST_F(AppFrameTest, PortsThatFailToOpenAreReported) {
    // Start-up succeeds although neither port opens; a port failure is reported but does not end
    // the program.
    ASSERT_TRUE(Start("Stop-Modus=0"));
    // Each names its device and the system's reason after the module's text.
    EXPECT_EQ(m_closer.Texts(), (QStringList{ModuleText(IDS_FIRST_PORT_OPEN_FAILED) +
                                                 "\n\n/nonexistent/a: No such file or directory",
                                             ModuleText(IDS_SECOND_PORT_OPEN_FAILED) +
                                                 "\n\n/nonexistent/b: No such file or directory"}));
    // The failures do not switch to stopped mode: the stop command stays unchecked.
    EXPECT_FALSE(Checked(ID_CAPTURE_STOP));
}

TEST_F(AppFrameTest, ClearCaptureWhileStoppedStaysStoppedAndEmpties) {
    ASSERT_TRUE(Start("Stop-Modus=1\nDatenanzeige=0"));
    Feed(10);
    // Feed puts records into the buffer; the refill brings them into the view, so that there is
    // something to clear.
    Frame().RefillView();
    ASSERT_EQ(Frame().GetCount(), 10);
    // Checked first, because an empty view after the clear would prove nothing if it had been
    // empty before.
    ASSERT_FALSE(Frame().GetEditView()->GetText().GetLine1().empty());

    Command(ID_CAPTURE_CLEAR);
    EXPECT_EQ(Frame().GetCount(), 0);
    // The count of records shown has to go back together with the buffer, or the view would
    // continue from a position that no longer exists.
    EXPECT_EQ(CCaptureProbe(Frame()).m_nShown, 0);
    EXPECT_TRUE(Checked(ID_CAPTURE_STOP));
    EXPECT_EQ(CCaptureProbe(Frame()).m_pReader1, nullptr);
    EXPECT_TRUE(Frame().GetEditView()->toPlainText().isEmpty());
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::BufferFill),
              Text(PrintfDouble(m_pApp->m_languageModule.LoadString(IDS_STATUS_BUFFER_FILL), 0.0)));
}

TEST_F(AppFrameTest, ClearViewEmptiesTheViewAndKeepsTheBuffer) {
    ASSERT_TRUE(Start("Stop-Modus=1\nDarstellung=Vertikal"));
    Feed(5);
    Frame().RefillView();
    ASSERT_EQ(Frame().GetListView()->GetModel()->rowCount(), 5);
    // Unlike ID_CAPTURE_CLEAR in the test above, this command leaves the records in the buffer, so
    // a refill could show them again.
    Command(ID_EDIT_CLEAR_ALL);
    EXPECT_EQ(Frame().GetListView()->GetModel()->rowCount(), 0);
    EXPECT_EQ(Frame().GetCount(), 5);
}

TEST_F(AppFrameTest, TwoLayoutSwitchesLeaveOneChildRefilledFromTheBuffer) {
    ASSERT_TRUE(Start("Stop-Modus=1"));
    Feed(6);
    Command(ID_ARRANGE_VERTICAL);
    // One window, so the old child was replaced and not left beside the new one.
    EXPECT_EQ(Frame().GetMdiClient()->subWindowList().size(), 1);
    ASSERT_NE(dynamic_cast<ComListFrame*>(m_pApp->GetChild()), nullptr);
    // All six records were taken in before the switch, so the new view can have them only from the
    // buffer.
    EXPECT_EQ(Frame().GetListView()->GetModel()->rowCount(), 6);
    EXPECT_EQ(Frame().GetEditView(), nullptr);
    EXPECT_TRUE(Checked(ID_ARRANGE_VERTICAL));

    Command(ID_ARRANGE_HORIZONTAL);
    EXPECT_EQ(Frame().GetMdiClient()->subWindowList().size(), 1);
    ASSERT_NE(dynamic_cast<ComEditFrame*>(m_pApp->GetChild()), nullptr);
    EXPECT_EQ(Frame().GetListView(), nullptr);
    EXPECT_TRUE(Checked(ID_ARRANGE_HORIZONTAL));
    // Feed gives every second record to port 2, so its label must appear in the refilled text.
    EXPECT_NE(Frame().GetEditView()->toPlainText().indexOf("Com 2:"), -1);
    // Two commands give 3, so the layout created at start is counted as well.
    EXPECT_EQ(m_pApp->GetLayoutSwitches(), 3);
    // Still stopped, as before the switches.
    EXPECT_TRUE(Checked(ID_CAPTURE_STOP));
    EXPECT_EQ(CCaptureProbe(Frame()).m_pReader1, nullptr);

    // The child fills the workspace, also after the window changed size.
    Frame().resize(Frame().width() + 40, Frame().height() + 30);
    // The new size may reach the child only while events are processed, so the condition is polled
    // instead of checked once.
    EXPECT_TRUE(PumpUntil([&] {
        return m_pApp->GetChild()->geometry() == Frame().GetMdiClient()->viewport()->rect();
    })) << "the child does not fill the workspace";
}

TEST_F(AppFrameTest, ListViewKeepsItsBoundInTheRunningProgram) {
    ASSERT_TRUE(Start("Stop-Modus=1\nDarstellung=Vertikal"));
    // One record more than the list may hold, the smallest number that makes it drop rows.
    const int nRecords = ComListModel::kMaxRows + 1;
    Feed(nRecords);
    Frame().RefillView();
    ComListModel& model = *Frame().GetListView()->GetModel();
    // Rows are dropped in a block. If the limit were 1000 and the block 100, the 1001st record
    // would leave 1000 - 100 + 1 = 901 rows.
    EXPECT_EQ(model.rowCount(), ComListModel::kMaxRows - ComListModel::kDropRows + 1);
    // Numbers start at 0, so the last row must show nRecords - 1. This proves that the newest
    // record stayed and the rows went from the front.
    EXPECT_EQ(model.data(model.index(model.rowCount() - 1, 0)).toString(),
              QString("%1").arg(nRecords - 1, 5, 10, QChar('0')));
}

TEST_F(AppFrameTest, AboutBoxOpensModally) {
    ASSERT_TRUE(Start("Stop-Modus=1"));
    bool bSeen = false;
    // Queued before the command, because the command returns only after the box has closed. The
    // timer fires inside the box's event loop and sees it as the active modal widget.
    QTimer::singleShot(0, [&] { bSeen = QApplication::activeModalWidget() != nullptr; });
    Command(ID_APP_ABOUT);
    EXPECT_TRUE(bSeen);
}

TEST_F(AppFrameTest, QuitCommandClosesAndSavesTheSettings) {
    ASSERT_TRUE(Start("Stop-Modus=1"));
    Command(ID_DISPLAY_ASCII);
    Command(ID_APP_EXIT);
    // The frame object still exists after the command, closed and hidden, so it can be queried
    // here.
    EXPECT_TRUE(Frame().IsClosed());
    EXPECT_FALSE(Frame().isVisible());
    m_pApp->ExitInstance();
    EXPECT_NE(m_dir.ReadFile("VOMAR.INI").find("Anzeige=ASCII-Anzeige"), std::string::npos);
}

// A settings file larger than the store reads is named once, in
// IDS_SETTINGS_UNREADABLE with the system's reason, and left exactly as it is
// at the end. The frame alone, so no port of the machine is opened on the
// default devices.
TEST_F(AppFrameTest, OversizedSettingsFileIsNamedOnceAndLeftAsItIs) {
    // The filler alone has the maximum size, so the file is over the limit whatever the length of
    // the settings before it. They name English, which makes it visible if any of the file were
    // used.
    const std::string strHuge =
        TestSettings("/nonexistent/a", "/nonexistent/b", "Sprache=English") + ";" +
        std::string(CProfileFile::kMaxFileSize, 'x') + "\n";
    m_dir.WriteFile("VOMAR.INI", strHuge);
    CResourceModule module;
    ASSERT_TRUE(module.Load(m_dir.File("English.DLL")));
    const COemBitmap bitmap;
    {
        // The frame lives in this block so that it is gone, with anything it might write at its
        // end, before the file is compared below.
        CMainFrame frame(module, bitmap, m_dir.SettingsPath());
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
        // The default language, not the English of the file: nothing from the file was taken over.
        EXPECT_EQ(frame.GetSettings().m_strLanguage, "Deutsch");
        // Its device map is unknown, and one chosen now would not be kept:
        // no first start's question.
        EXPECT_FALSE(frame.IsFirstStart());
        // A changed setting gives the frame something to save, so the unchanged file at the end
        // means more than that nothing was to be written.
        frame.GetSettings().m_strLanguage = "English";
        // The default devices may bring the driver's FIFO warning as well.
        const QString strPath = QString::fromStdString(m_dir.SettingsPath());
        // Filtering by the path leaves other boxes aside, and a size of one proves that the file
        // is named once.
        const QStringList naming = m_closer.Texts().filter(strPath);
        ASSERT_EQ(naming.size(), 1) << m_closer.Texts().join('|').toStdString();
        EXPECT_TRUE(
            naming.front().startsWith("The settings file " + strPath +
                                      " could not be read: " + QString(std::strerror(EFBIG)) + "."))
            << naming.front().toStdString();
    }
    EXPECT_EQ(m_dir.ReadFile("VOMAR.INI"), strHuge);
}

TEST(AppCommandLineTest, EmbeddingOrAutomationSuppressTheSplash) {
    // The switch needs one leading "-" or "/" and the whole word, in any mix of upper and lower
    // case and at any position. A bare word, a longer word or two dashes keep the splash.
    const struct {
        QStringList arguments;
        bool bShow;
    } cases[] = {
        {{}, true},
        {{"-Embedding"}, false},
        {{"/embedding"}, false},
        {{"-AUTOMATION"}, false},
        {{"file.txt", "/Automation"}, false},
        {{"Embedding"}, true},
        {{"-Embeddings"}, true},
        {{"--embedding"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVomarApp::ParseShowSplash(c.arguments), c.bShow)
            << c.arguments.join(' ').toStdString();
}

TEST(AppPathTest, MakeAppPathKeepsOnlyTheFileName) {
    // InitInstance is not called, so no program starts and the settings path is just a
    // placeholder.
    CVomarApp app("/opt/vomar", "/tmp/unused.ini");
    EXPECT_EQ(app.MakeAppPath("English.DLL"), "/opt/vomar/English.DLL");
    // The directory part is dropped, not resolved, so a name from the settings cannot lead out of
    // the program's directory.
    EXPECT_EQ(app.MakeAppPath("../lang/English.DLL"), "/opt/vomar/English.DLL");
    // Backslashes separate directories here too, although they are ordinary file name characters
    // on Linux; otherwise the whole string would be taken as the name.
    EXPECT_EQ(app.MakeAppPath("C:\\Vomar\\OEM.BMP"), "/opt/vomar/OEM.BMP");
}

} // namespace
