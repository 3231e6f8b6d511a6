// The buffer size, time base, language, logging and help text dialogs,
// opened from the main frame's menu through their real forms in each
// module, and what the frame does after OK.
#include "tests/support/AppTestSupport.h"
#include "tests/support/ModalScript.h"

#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/support/COutsideFiles.h"
#include "ui/dialogs/CHelpTextDlg.h"
#include "ui/dialogs/CModuleDialog.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Triggers commands of a real main frame and answers the windows they open with a list of steps,
// one step for each window in the order they appear. The application is built anew for each
// parameterized test in a scratch directory, with port devices that do not exist, so records come
// from Feed. Once Run returns, the tests compare the settings, the capture and the files with what
// the steps entered. Steps write what they saw into locals captured by reference, which must
// outlive Run. Expected texts come from the loaded language module, so the same tests serve both
// languages.
CModuleDialog* ActiveDialog() {
    return qobject_cast<CModuleDialog*>(QApplication::activeModalWidget());
}

class OptionDialogsTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        // The settings file must exist before the application is created, because that is how the
        // language under test reaches InitInstance.
        m_dir.WriteFile("VOMAR.INI", TestSettings("/nonexistent/a", "/nonexistent/b",
                                                  "Sprache=" + GetParam() + "\nStop-Modus=1"));
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
    }
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    CSettings& Settings() { return Frame().GetSettings(); }
    // Module strings are Windows-1252, while the texts read from Qt widgets are compared as UTF-8.
    std::string ModuleText(int nId) {
        return Win1252ToUtf8(m_pApp->m_languageModule.LoadString(nId));
    }
    // Runs command nId with the steps answering the windows it opens.
    void Run(int nId, std::vector<CModalScript::Step> steps) {
        SCOPED_TRACE(nId);
        RunScripted(Frame().FindCommand(nId), std::move(steps));
    }
    // Hands records straight to the frame's receive handler. The first value alternates between 1
    // and 2 and the characters run from A to Z: record 0 is 1 with A, record 1 is 2 with B, record
    // 26 is 1 with A again.
    void Feed(int nRecords) {
        for (int i = 0; i < nRecords; ++i)
            Frame().OnReceivedChar(ReceivedChar{static_cast<uint8_t>(1 + i % 2), 0x41 + i % 26,
                                                Frame().GetTimeStamp()});
    }

    CTestApplication m_application;
    CScratchDir m_dir;
    // Declared last so that it is destroyed first, while the scratch directory and the application
    // object still exist.
    std::unique_ptr<CVomarApp> m_pApp;
};

CModalScript::Step Cancel() {
    return [](QWidget*) { Click(ActiveDialog()->GetDlgItem(IDCANCEL)); };
}

// A message box whose text (and icon, if asked) is kept, answered with OK.
CModalScript::Step Message(std::string& strText, QMessageBox::Icon* pIcon = nullptr) {
    // The step keeps a reference to the string, which must live until Run has finished. A failed
    // assertion leaves only this step, without clicking anything.
    return [&strText, pIcon](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        ASSERT_NE(pBox, nullptr);
        strText = pBox->text().toStdString();
        if (pIcon != nullptr)
            *pIcon = pBox->icon();
        Click(pBox->button(QMessageBox::Ok));
    };
}

CModalScript::Step SetEdit(int nId, const char* pszText, bool bOk = true) {
    // Only the pointer to the text is kept, so it must stay valid until the step runs; string
    // literals do.
    return [nId, pszText, bOk](QWidget*) {
        CModuleDialog* pDlg = ActiveDialog();
        ASSERT_NE(pDlg, nullptr);
        pDlg->GetDlgItemAs<QLineEdit>(nId)->setText(pszText);
        if (bOk)
            Click(pDlg->GetDlgItem(IDOK));
    };
}

TEST_P(OptionDialogsTest, EveryOptionCommandIsEnabled) {
    for (int nId : {ID_BUFFER_SIZE, ID_TIME_BASE, ID_LANGUAGE, ID_LOGGING, ID_HELP_TEXT}) {
        // This must be fatal, since the next line dereferences the command.
        ASSERT_NE(Frame().FindCommand(nId), nullptr) << nId;
        EXPECT_TRUE(Frame().FindCommand(nId)->isEnabled()) << nId;
    }
}

TEST_P(OptionDialogsTest, BufferSizeShowsWholeUnitsAndReallocates) {
    ASSERT_EQ(Settings().m_nMaxBuffer, 65535);
    Feed(100);
    std::string strShown;
    Run(ID_BUFFER_SIZE, {[&](QWidget*) {
            strShown =
                ActiveDialog()->GetDlgItemAs<QLineEdit>(IDC_BUFFER_SIZE)->text().toStdString();
            Click(ActiveDialog()->GetDlgItem(IDOK));
        }});
    // The field shows whole units of 1024 records, rounded down: 65535 / 1024 is 63 with a
    // remainder. OK stores what is shown, 63 * 1024 = 64512, so confirming without an edit makes
    // the buffer smaller.
    EXPECT_EQ(strShown, "63");
    EXPECT_EQ(Settings().m_nMaxBuffer, 64512);
    EXPECT_EQ(Frame().GetBufferSize(), 64512);
    EXPECT_EQ(Frame().GetCount(), 0) << "the same size still starts a new capture";

    // Both limits are accepted: 8 * 1024 = 8192 and 1000 * 1024 = 1024000.
    for (const auto& [pszSize, nRecords] : {std::pair{"8", 8192}, std::pair{"1000", 1024000}}) {
        Run(ID_BUFFER_SIZE, {SetEdit(IDC_BUFFER_SIZE, pszSize)});
        EXPECT_EQ(Settings().m_nMaxBuffer, nRecords);
        EXPECT_EQ(Frame().GetBufferSize(), nRecords);
    }
    // The new buffers take records, and the first fills at its new size.
    Run(ID_BUFFER_SIZE, {SetEdit(IDC_BUFFER_SIZE, "8")});
    Feed(8192);
    EXPECT_EQ(Frame().GetCount(), 8192);
    // A full buffer still counts 8192. Only the next record moves the capture on to another
    // buffer, where it is the first.
    Feed(1);
    EXPECT_EQ(Frame().GetCount(), 1);
}

TEST_P(OptionDialogsTest, BufferSizeOutsideItsLimitsKeepsTheDialogOpen) {
    const std::string strRange = [&] {
        std::string str = ModuleText(IDS_PARSE_INT_RANGE);
        // The limits are put into the module's text by hand, giving the prompt the dialog should
        // show for 8 to 1000.
        str.replace(str.find("%1"), 2, "8");
        str.replace(str.find("%2"), 2, "1000");
        return str;
    }();
    // The first row spells out the pair's type, which the bare braces of the other rows then take.
    // 7 and 1001 lie one beyond the limits and get the range prompt; an empty or malformed entry
    // gets the one about numbers.
    for (const auto& [pszSize, strPrompt] : {std::pair<const char*, std::string>{"7", strRange},
                                             {"1001", strRange},
                                             {"", ModuleText(IDS_PARSE_UINT)},
                                             {"x8", ModuleText(IDS_PARSE_UINT)}}) {
        SCOPED_TRACE(pszSize);
        std::string strSeen;
        QWidget* pFocus = nullptr;
        // There are three steps because the dialog comes back after its prompt: enter the bad
        // size, answer the message, then cancel the dialog that stayed open.
        Run(ID_BUFFER_SIZE,
            {SetEdit(IDC_BUFFER_SIZE, pszSize), Message(strSeen), [&](QWidget* pModal) {
                 pFocus = pModal->focusWidget();
                 Click(ActiveDialog()->GetDlgItem(IDCANCEL));
             }});
        EXPECT_EQ(strSeen, strPrompt);
        EXPECT_NE(pFocus, nullptr);
        EXPECT_EQ(Settings().m_nMaxBuffer, 65535);
        // The frame's buffer is checked as well as the setting, since a refused size must not
        // cause a reallocation either.
        EXPECT_EQ(Frame().GetBufferSize(), 65535);
    }
}

TEST_P(OptionDialogsTest, TimeBaseChecksTheStoredValueOnly) {
    // Neither value has a button. The form then shows no choice, and OK without a click must leave
    // the stored value as it is rather than replace it with a default.
    for (int nStored : {7, -1}) {
        Settings().m_nTimeBase = static_cast<int8_t>(nStored);
        int nChecked = 0;
        Run(ID_TIME_BASE, {[&](QWidget*) {
                // Counts the checked buttons across the whole form, so a wrong one is noticed
                // whichever it is.
                for (QRadioButton* pRadio : ActiveDialog()->findChildren<QRadioButton*>())
                    nChecked += pRadio->isChecked() ? 1 : 0;
                Click(ActiveDialog()->GetDlgItem(IDOK));
            }});
        EXPECT_EQ(nChecked, 0) << nStored;
        EXPECT_EQ(Settings().m_nTimeBase, nStored);
    }
    Settings().m_nTimeBase = 2;
    bool bTwoChecked = false;
    Run(ID_TIME_BASE, {[&](QWidget*) {
            bTwoChecked = ActiveDialog()->GetDlgItemAs<QRadioButton>(IDC_TIME_BASE_2)->isChecked();
            Click(ActiveDialog()->GetDlgItem(IDC_TIME_BASE_0));
            Click(ActiveDialog()->GetDlgItem(IDOK));
        }});
    EXPECT_TRUE(bTwoChecked);
    EXPECT_EQ(Settings().m_nTimeBase, 0);
    // Records from now on carry it.
    Feed(1);
    // The newest record sits at the count minus one in the current buffer.
    EXPECT_EQ(Frame().GetCurrentBuffer()[Frame().GetCount() - 1].timeBase, 0);
    Run(ID_TIME_BASE, {[&](QWidget*) {
            // The choice is changed before Cancel, so the stored 0 shows that the click was
            // dropped.
            Click(ActiveDialog()->GetDlgItem(IDC_TIME_BASE_6));
            Click(ActiveDialog()->GetDlgItem(IDCANCEL));
        }});
    EXPECT_EQ(Settings().m_nTimeBase, 0);
}

TEST_P(OptionDialogsTest, LanguageIsExactlyDeutschOrEnglishAndEveryOkTellsSo) {
    struct Case {
        const char* pszStored;
        int nChoose; // 0: leave as shown
        bool bDeutschShown;
        const char* pszStoredAfter;
    };
    // The comparison is exact, including case: "deutsch" is not "Deutsch", so the form shows
    // English and OK stores "English" without a choice being clicked. An unknown name ends the
    // same way. The second row leaves the value unchanged and must still bring the message.
    for (const Case& c : {Case{"deutsch", 0, false, "English"}, Case{"Deutsch", 0, true, "Deutsch"},
                          Case{"English", IDC_LANGUAGE_DEUTSCH, false, "Deutsch"},
                          Case{"Klingonisch", 0, false, "English"}}) {
        SCOPED_TRACE(c.pszStored);
        Settings().m_strLanguage = c.pszStored;
        bool bDeutsch = false, bEnglish = false;
        std::string strMessage;
        QMessageBox::Icon eIcon = QMessageBox::NoIcon;
        Run(ID_LANGUAGE,
            {[&](QWidget*) {
                 bDeutsch =
                     ActiveDialog()->GetDlgItemAs<QRadioButton>(IDC_LANGUAGE_DEUTSCH)->isChecked();
                 bEnglish =
                     ActiveDialog()->GetDlgItemAs<QRadioButton>(IDC_LANGUAGE_ENGLISH)->isChecked();
                 if (c.nChoose)
                     Click(ActiveDialog()->GetDlgItem(c.nChoose));
                 Click(ActiveDialog()->GetDlgItem(IDOK));
             },
             Message(strMessage, &eIcon)});
        EXPECT_EQ(bDeutsch, c.bDeutschShown);
        EXPECT_EQ(bEnglish, !c.bDeutschShown);
        EXPECT_EQ(Settings().m_strLanguage, c.pszStoredAfter);
        EXPECT_EQ(strMessage, ModuleText(IDS_LANGUAGE_CHANGED));
        // A notice, not a warning: nothing went wrong.
        EXPECT_EQ(eIcon, QMessageBox::Information);
    }
    // Cancel: nothing stored, nothing said.
    Settings().m_strLanguage = "deutsch";
    // A single step is enough, because Cancel brings no message to answer.
    Run(ID_LANGUAGE, {Cancel()});
    EXPECT_EQ(Settings().m_strLanguage, "deutsch");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The steps that answer the log file chooser with strPath.
CModalScript::Step ChooseFile(const std::string& strPath) {
    // The path is copied into the step, which runs after this function has returned and its
    // argument may be gone.
    return [strPath](QWidget* pModal) {
        auto* pChooser = qobject_cast<QFileDialog*>(pModal);
        ASSERT_NE(pChooser, nullptr);
        EXPECT_EQ(pChooser->defaultSuffix(), "txt");
        AcceptFile(pChooser, QString::fromStdString(strPath));
    };
}

// Answers the question that follows the chooser when the chosen file already exists; a list of
// steps needs it only in that case.
CModalScript::Step ConfirmOverwrite() {
    return [](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        ASSERT_NE(pBox, nullptr);
        Click(pBox->button(QMessageBox::Yes));
    };
}

CModalScript::Step SetChecks(int nEnable, int nOverflow, int nTrigger) {
    return [=](QWidget*) {
        CModuleDialog* pDlg = ActiveDialog();
        pDlg->GetDlgItemAs<QCheckBox>(IDC_LOG_ENABLED)->setChecked(nEnable);
        pDlg->GetDlgItemAs<QCheckBox>(IDC_LOG_ON_OVERFLOW)->setChecked(nOverflow);
        pDlg->GetDlgItemAs<QCheckBox>(IDC_LOG_ON_TRIGGER)->setChecked(nTrigger);
        Click(pDlg->GetDlgItem(IDOK));
    };
}

TEST_P(OptionDialogsTest, LoggingOffStoresOnlyTheFlag) {
    // The form's three boxes are to show 1, 0, 1, and the step enters the opposite of each. Only
    // the first may reach the settings, so the other two would reveal a stray write.
    Settings().m_bLoggingEnable = 1;
    Settings().m_bLogOnOverflow = 0;
    Settings().m_bLogOnTrigger = 1;
    const std::string strFile = Settings().m_strLogFile;
    bool bShown = false;
    Run(ID_LOGGING, {[&](QWidget* pModal) {
            CModuleDialog* pDlg = ActiveDialog();
            bShown = pDlg->GetDlgItemAs<QCheckBox>(IDC_LOG_ENABLED)->isChecked() &&
                     !pDlg->GetDlgItemAs<QCheckBox>(IDC_LOG_ON_OVERFLOW)->isChecked() &&
                     pDlg->GetDlgItemAs<QCheckBox>(IDC_LOG_ON_TRIGGER)->isChecked();
            // Calls the step directly instead of listing it, because reading the boxes and setting
            // them must happen in the same window. With logging off no chooser follows, so the
            // list ends here.
            SetChecks(0, 1, 0)(pModal);
        }});
    EXPECT_TRUE(bShown);
    EXPECT_EQ(Settings().m_bLoggingEnable, 0);
    EXPECT_EQ(Settings().m_bLogOnOverflow, 0);
    EXPECT_EQ(Settings().m_bLogOnTrigger, 1);
    EXPECT_EQ(Settings().m_strLogFile, strFile);
}

TEST_P(OptionDialogsTest, ChooserCancelledStoresOnlyTheFlag) {
    const std::string strFile = Settings().m_strLogFile;
    // Turning logging on brings up the file chooser after OK. The flag is kept even if the chooser
    // is cancelled, but the two other boxes and the file name are stored only with a confirmed
    // file.
    Run(ID_LOGGING, {SetChecks(1, 1, 1), [](QWidget* pModal) {
                         ASSERT_NE(qobject_cast<QFileDialog*>(pModal), nullptr);
                         qobject_cast<QFileDialog*>(pModal)->reject();
                     }});
    EXPECT_EQ(Settings().m_bLoggingEnable, 1);
    EXPECT_EQ(Settings().m_bLogOnOverflow, 0);
    EXPECT_EQ(Settings().m_bLogOnTrigger, 0);
    EXPECT_EQ(Settings().m_strLogFile, strFile);
}

// The log file chooser opens in the folder of the log file confirmed last
// while it is there, else in the home folder: never in the hidden folder of
// the settings, where the default log file lies.
TEST_P(OptionDialogsTest, LogFileChooserOpensInTheHomeFolderOrWhereTheLogIs) {
    const CTestHome home(m_dir.File("home"));
    // The folder must really exist, or its row would fall back to the home folder like the last
    // one.
    std::filesystem::create_directories(m_dir.File("logs"));
    // A bare name has no folder and gives home. An existing folder other than that of the settings
    // is used as it is. The scratch directory itself holds the settings file, so a log there gives
    // home, as does a folder that does not exist.
    const struct {
        std::string strLogFile;
        QString strFolder;
    } cases[] = {
        {"VomarLog.Txt", home.Path()},
        {m_dir.File("logs/bus.txt"), QString::fromStdString(m_dir.File("logs"))},
        {m_dir.File("bus.txt"), home.Path()},
        {"/nonexistent/logs/bus.txt", home.Path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strLogFile);
        Settings().m_strLogFile = c.strLogFile;
        QString strFolder;
        Run(ID_LOGGING, {SetChecks(1, 1, 1), [&](QWidget* pModal) {
                             auto* pChooser = qobject_cast<QFileDialog*>(pModal);
                             ASSERT_NE(pChooser, nullptr);
                             strFolder = pChooser->directory().absolutePath();
                             // Cancelling keeps the log file just set, which is checked below, and
                             // creates no file.
                             pChooser->reject();
                         }});
        EXPECT_EQ(strFolder, c.strFolder);
        EXPECT_EQ(Settings().m_strLogFile, c.strLogFile);
    }
}

TEST_P(OptionDialogsTest, ConfirmedFileIsEmptiedAndTakesTheNextLog) {
    const std::string strLog = m_dir.File("capture.txt");
    m_dir.WriteFile("capture.txt", "an older log\n");
    // A small buffer, so that a full one is logged soon.
    Run(ID_BUFFER_SIZE, {SetEdit(IDC_BUFFER_SIZE, "8")});
    // Three windows follow one another: the logging form, the chooser, and the overwrite question,
    // which comes because capture.txt was written above.
    Run(ID_LOGGING, {SetChecks(1, 1, 0), ChooseFile(strLog), ConfirmOverwrite()});
    EXPECT_FALSE(std::filesystem::exists(strLog)) << "the confirmed file is deleted at once";
    EXPECT_EQ(Settings().m_strLogFile, strLog);
    EXPECT_EQ(Settings().m_bLoggingEnable, 1);
    EXPECT_EQ(Settings().m_bLogOnOverflow, 1);
    EXPECT_EQ(Settings().m_bLogOnTrigger, 0);

    // The extra record is needed: 8192 only fill the buffer, and the next one makes the capture
    // leave it and pass it on for logging.
    Feed(8192 + 1); // the full buffer goes to the log
    ASSERT_TRUE(PumpUntil(
        [&] {
            // While the file does not exist, file_size reports the error here instead of throwing
            // and returns the largest possible value. The size test alone would then pass, hence
            // the check of the error after it.
            std::error_code error;
            return std::filesystem::file_size(strLog, error) > 0 && !error;
        },
        10000));
    Frame().ClearCapture(false); // lets the writer finish
    const std::string strText = m_dir.ReadFile("capture.txt");
    EXPECT_EQ(strText.find("an older log"), std::string::npos);
    // A is the first character Feed sends, so it must appear once the buffer has been written.
    EXPECT_NE(strText.find('A'), std::string::npos);
}

TEST_P(OptionDialogsTest, HelpTextShowsTheModulesFileOrSaysWhyNot) {
    // Missing: IDS_FILE_OPEN_ERROR with the cause (2, file not found), the
    // file and the system's reason, then the dialog opens empty.
    std::string strMessage;
    // A start value that is not empty tells an empty help text apart from a step that never ran.
    QString strShown = "unset";
    Run(ID_HELP_TEXT,
        {Message(strMessage), [&](QWidget*) {
             strShown = ActiveDialog()->GetDlgItemAs<QPlainTextEdit>(IDC_HELP_TEXT)->toPlainText();
             Click(ActiveDialog()->GetDlgItem(IDOK));
         }});
    const std::string strName =
        Win1252ToUtf8(m_pApp->m_languageModule.LoadString(IDS_HELP_FILE_NAME));
    EXPECT_EQ(strMessage,
              Win1252ToUtf8(m_pApp->m_languageModule.FormatWithNumber(IDS_FILE_OPEN_ERROR, 2)) +
                  "\n\n" + m_dir.File(strName) + ": " + std::strerror(ENOENT));
    EXPECT_TRUE(strShown.isEmpty());

    // Present, UTF-8, in the directory of the executable.
    m_dir.WriteFile(strName, "Gr\xC3\xBC\xC3\x9F"
                             "e\r\nzweite Zeile\n\ndritte");
    // The file is written while the application runs, so this also shows that the dialog reads it
    // anew each time it opens. No message step is listed, as none may appear.
    Run(ID_HELP_TEXT, {[&](QWidget*) {
            strShown = ActiveDialog()->GetDlgItemAs<QPlainTextEdit>(IDC_HELP_TEXT)->toPlainText();
            Click(ActiveDialog()->GetDlgItem(IDOK));
        }});
    // The CR LF pair becomes a single line feed, and the last line gains the one it lacked. The
    // literal is split before the e because a hex escape would otherwise take that letter as
    // another digit.
    EXPECT_EQ(strShown.toStdString(), "Gr\xC3\xBC\xC3\x9F"
                                      "e\nzweite Zeile\n\ndritte\n");
}

TEST_P(OptionDialogsTest, HelpFileFromOutsideNeitherBlocksNorFloods) {
    const std::string strName =
        Win1252ToUtf8(m_pApp->m_languageModule.LoadString(IDS_HELP_FILE_NAME));
    const std::string strPath = m_dir.File(strName);
    // Lines of 64 bytes, so the bound falls inside one.
    const std::string strLine = std::string(63, 'h') + "\n";
    const size_t nBound = CHelpTextDlg::kMaxHelpFileBytes;
    const std::string strCut =
        FillArguments(ModuleText(IDS_HELP_FILE_CUT), {strPath, std::to_string(nBound)});
    const std::string strNotRegular = FillArguments(ModuleText(IDS_NOT_REGULAR_FILE), {strPath});
    // A folder counts as a failed open, with number 5 and the system's reason, unlike the FIFO and
    // the device, which get the text about files that are not regular.
    const std::string strFolder =
        Win1252ToUtf8(m_pApp->m_languageModule.FormatWithNumber(IDS_FILE_OPEN_ERROR, 5)) + "\n\n" +
        strPath + ": " + std::strerror(EISDIR);
    enum EKind { Fifo, Zero, Folder, Large, Exact };
    // The line counts follow from 64 bytes a line. With a bound of 1024, for example, a file of
    // exactly that size shows 16 lines; the larger one shows 15, because its last line runs past
    // the bound and is dropped whole.
    const struct {
        const char* pszName;
        EKind eKind;
        std::string strMessage; // empty: none
        size_t nShownLines;
    } cases[] = {
        {"a FIFO no one writes", Fifo, strNotRegular, 0},
        {"a link to /dev/zero", Zero, strNotRegular, 0},
        {"a folder", Folder, strFolder, 0},
        {"larger than the bound: whole lines within it", Large, strCut, nBound / 64 - 1},
        {"exactly the bound: all of it", Exact, "", nBound / 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Clears the name for the next kind of file. For a symbolic link this removes the link and
        // not its target.
        std::filesystem::remove_all(strPath);
        std::unique_ptr<COutsideFiles> pOutside;
        if (c.eKind == Fifo || c.eKind == Zero || c.eKind == Folder) {
            // Only the one under the help file's name matters.
            pOutside = std::make_unique<COutsideFiles>(
                m_dir.Path(), c.eKind == Fifo ? strName : "f", c.eKind == Zero ? strName : "z",
                c.eKind == Folder ? strName : "d");
            // Looks at the entry itself without following it, so a link is found whatever its
            // target is.
            ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(strPath)));
        } else {
            std::string strText;
            // Adds whole lines up to the bound and never past it.
            while (strText.size() + strLine.size() <= nBound)
                strText += strLine;
            // The insertion point lies within the last line, 10 bytes before the bound. The 20 MiB
            // without a line feed stretch that line far past the bound and leaves the lines before
            // it intact.
            if (c.eKind == Large)
                strText.insert(nBound - 10, 20 * 1024 * 1024, 'x');
            m_dir.WriteFile(strName, strText);
        }
        std::string strMessage;
        QString strShown = "unset";
        std::vector<CModalScript::Step> steps;
        // A message step is listed only when one is expected; otherwise it would meet the help
        // dialog and fail there.
        if (!c.strMessage.empty())
            steps.push_back(Message(strMessage));
        steps.push_back([&](QWidget*) {
            strShown = ActiveDialog()->GetDlgItemAs<QPlainTextEdit>(IDC_HELP_TEXT)->toPlainText();
            Click(ActiveDialog()->GetDlgItem(IDOK));
        });
        Run(ID_HELP_TEXT, std::move(steps));
        EXPECT_EQ(strMessage, c.strMessage);
        EXPECT_EQ(static_cast<size_t>(strShown.count(u'\n')), c.nShownLines);
        // The text must end with a complete line, which shows that no part of the cut one was
        // kept.
        if (c.nShownLines > 0)
            EXPECT_TRUE(strShown.endsWith(QString::fromStdString(strLine)));
        std::filesystem::remove_all(strPath);
    }
}

TEST_P(OptionDialogsTest, HelpButtonsOpenTheHelpText) {
    const std::string strName =
        Win1252ToUtf8(m_pApp->m_languageModule.LoadString(IDS_HELP_FILE_NAME));
    // The help file has to exist, or a message would come before the help dialog and take the
    // second step.
    m_dir.WriteFile(strName, "help\n");
    for (int nCommand : {ID_BUFFER_SIZE, ID_TIME_BASE, ID_LOGGING}) {
        SCOPED_TRACE(nCommand);
        int nTemplate = 0;
        QString strText;
        // The help dialog opens on top of the option dialog. Once it is closed the option dialog
        // is active again, and the last step cancels it.
        Run(nCommand,
            {[](QWidget*) { Click(ActiveDialog()->GetDlgItem(IDC_HELP_BUTTON)); },
             [&](QWidget*) {
                 // The template id shows that the active dialog is now the help text and no longer
                 // the one whose button was clicked.
                 nTemplate = ActiveDialog()->GetTemplateId();
                 strText =
                     ActiveDialog()->GetDlgItemAs<QPlainTextEdit>(IDC_HELP_TEXT)->toPlainText();
                 Click(ActiveDialog()->GetDlgItem(IDOK));
             },
             Cancel()});
        EXPECT_EQ(nTemplate, CHelpTextDlg::kTemplateId);
        EXPECT_EQ(strText, "help\n");
    }
}

TEST(HelpTextFileName, ComesFromTheDirectoryOfTheHelpPath) {
    CTestApplication application;
    CScratchDir dir;
    CResourceModule module;
    ASSERT_TRUE(module.Load(dir.File("English.DLL")));
    CHelpTextDlg dlg(module);
    // Only the directory of this path is used; the file name comes from the module.
    // /opt/vomar/Vomar.hlp therefore leads to /opt/vomar/Help.txt.
    dlg.m_strHelpFilePath = "/opt/vomar/Vomar.hlp";
    EXPECT_EQ(dlg.HelpFileName(), "/opt/vomar/Help.txt");
    dlg.m_strHelpFilePath = "Vomar.hlp";
    EXPECT_EQ(dlg.HelpFileName(), "Help.txt") << "no directory: the bare name";
}

// The help file each module names lies beside the program, reads as UTF-8
// without a character the program's code page lacks, and names every
// command of the module's menu.
TEST(HelpTextFiles, CoverEveryMenuCommand) {
    CTestApplication application;
    for (const char* pszModule : {"Deutsch", "English"}) {
        SCOPED_TRACE(pszModule);
        CResourceModule module;
        ASSERT_TRUE(module.Load(BinDir() + "/" + pszModule + ".DLL"));
        std::ifstream file(BinDir() + "/" + Win1252ToUtf8(module.LoadString(IDS_HELP_FILE_NAME)),
                           std::ios::binary);
        ASSERT_TRUE(file.good());
        const std::string strUtf8((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
        const std::string strText = Utf8ToWin1252(strUtf8);
        // Converting there and back must give the same bytes. Malformed UTF-8 or a character that
        // Windows-1252 lacks would be changed on the way and show up as a difference.
        EXPECT_EQ(Win1252ToUtf8(strText), strUtf8) << "not UTF-8, or beyond Windows-1252";
        std::vector<CMenuEntry> entries;
        ASSERT_TRUE(module.LoadMenu(IDR_MAINFRAME, entries));
        // Held in a std::function because the lambda calls itself, and a variable declared with
        // auto cannot be used in its own initializer.
        std::function<void(const std::vector<CMenuEntry>&)> check =
            [&](const std::vector<CMenuEntry>& list) {
                for (const CMenuEntry& entry : list) {
                    // Children are visited before the kind is tested, so commands below an entry
                    // that is not itself a command are checked too.
                    check(entry.m_children);
                    if (entry.m_eKind != CMenuEntry::Command)
                        continue;
                    std::string strCaption = entry.m_strText;
                    // The ampersand marks the access key in a menu caption and does not appear in
                    // the help text: "&Open" is looked up as "Open". Caption and help text are
                    // both Windows-1252 here, so they can be compared byte by byte.
                    std::erase(strCaption, '&');
                    EXPECT_NE(strText.find(strCaption), std::string::npos)
                        << Win1252ToUtf8(strCaption);
                }
            };
        check(entries);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, OptionDialogsTest, ::testing::Values("Deutsch", "English"));

} // namespace
