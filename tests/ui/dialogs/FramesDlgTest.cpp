// Settings > Frames through its real form in each module, opened from the
// main frame: what it shows for the line, the gap field's limits, the keys
// it stores, and the new run a change starts.
#include "tests/support/AppTestSupport.h"
#include "tests/support/ModalScript.h"

#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/serial/PtyPair.h"
#include "ui/dialogs/CModuleDialog.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

CModuleDialog* ActiveDialog() {
    return qobject_cast<CModuleDialog*>(QApplication::activeModalWidget());
}

QRadioButton* Radio(int nId) {
    return ActiveDialog()->GetDlgItemAs<QRadioButton>(nId);
}

QLineEdit* GapEdit() {
    return ActiveDialog()->GetDlgItemAs<QLineEdit>(IDC_FRAMES_GAP_EDIT);
}

class FramesDlgTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override { Start("/nonexistent/a", "/nonexistent/b", "1"); }
    void Start(const std::string& strDevice1, const std::string& strDevice2,
               const char* pszStopMode) {
        m_pApp.reset();
        m_dir.WriteFile("VOMAR.INI",
                        TestSettings(strDevice1, strDevice2,
                                     "Sprache=" + GetParam() + "\nStop-Modus=" + pszStopMode));
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
    }
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    CSettings& Settings() { return Frame().GetSettings(); }
    std::string ModuleText(int nId) {
        return Win1252ToUtf8(m_pApp->m_languageModule.LoadString(nId));
    }
    void Run(std::vector<CModalScript::Step> steps) {
        RunScripted(Frame().FindCommand(ID_FRAME_SETTINGS), std::move(steps));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    void Feed(int nRecords) {
        for (int i = 0; i < nRecords; ++i)
            Frame().OnReceivedChar(ReceivedChar{1, 0x41, Frame().GetTimeStamp()});
    }

    CTestApplication m_application;
    CScratchDir m_dir;
    std::unique_ptr<CVomarApp> m_pApp;
};

CModalScript::Step Ok() {
    return [](QWidget*) { Click(ActiveDialog()->GetDlgItem(IDOK)); };
}

// The automatic gap's button names its microseconds for the port settings'
// line: 3.5 characters, or the 1750 µs Modbus RTU fixes above 19200 baud.
TEST_P(FramesDlgTest, AutomaticGapShowsItsMicrosecondsForTheLine) {
    const struct {
        int nBaud;
        int nDataBits;
        char cParity;
        int nStopBits;
        const char* pszMicros; // 3.5 characters of 10 or 11 bits, rounded
        const char* pszLine;
    } cases[] = {
        {9600, 8, 'N', 1, "3646", "9600 8N1"},     // 35 bits
        {19200, 8, 'E', 1, "2005", "19200 8E1"},   // 38.5 bits
        {1200, 7, 'O', 2, "32083", "1200 7O2"},    // 38.5 bits
        {38400, 8, 'N', 1, "1750", "38400 8N1"},   // fixed
        {115200, 8, 'N', 1, "1750", "115200 8N1"}, // fixed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLine);
        Settings().m_nBaudRate = c.nBaud;
        Settings().m_nDataBits = c.nDataBits;
        Settings().m_cParity = c.cParity;
        Settings().m_nStopBits = c.nStopBits;
        QString strAuto;
        Run({[&](QWidget*) {
            strAuto = Radio(IDC_FRAMES_GAP_AUTO)->text();
            Click(ActiveDialog()->GetDlgItem(IDCANCEL));
        }});
        EXPECT_EQ(strAuto.toStdString(),
                  FillArguments(ModuleText(IDS_FRAME_GAP_AUTO), {c.pszMicros, c.pszLine}));
    }
}

// The stored keys come back as the form's choices, and OK stores what was
// chosen: automatic is a gap of 0, and the typed value counts only with
// its radio chosen.
TEST_P(FramesDlgTest, ShowsAndStoresTheGapAndTheProtocol) {
    EXPECT_EQ(Settings().m_nFrameGap, 0) << "an older file has no [Rahmen]: automatic";
    EXPECT_EQ(Settings().m_strProtocol, "Keines");
    const struct {
        int nStoredGap;
        const char* pszStoredProtocol;
        bool bAutoShown, bModbusShown;
        const char* pszShownGap;
        int nChooseGap;      // radio to click, 0 none
        const char* pszType; // into the gap field, null leaves it
        int nChooseProtocol;
        int nGapAfter;
        const char* pszProtocolAfter;
    } cases[] = {
        {0, "Keines", true, false, "", IDC_FRAMES_GAP_VALUE, "5000", IDC_FRAMES_PROTOCOL_MODBUS,
         5000, "Modbus RTU"},
        {5000, "Modbus RTU", false, true, "5000", 0, " 1800000000 ", 0, 1800000000, "Modbus RTU"},
        {250, " modbus rtu ", false, true, "250", IDC_FRAMES_GAP_AUTO, "x",
         IDC_FRAMES_PROTOCOL_NONE, 0, "Keines"},
        {-3, "Profibus", true, false, "", 0, nullptr, 0, 0, "Keines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nStoredGap);
        Settings().m_nFrameGap = c.nStoredGap;
        Settings().m_strProtocol = c.pszStoredProtocol;
        bool bAuto = false, bValue = false, bModbus = false, bNone = false, bEditOn = false;
        QString strGap;
        Run({[&](QWidget*) {
            bAuto = Radio(IDC_FRAMES_GAP_AUTO)->isChecked();
            bValue = Radio(IDC_FRAMES_GAP_VALUE)->isChecked();
            bNone = Radio(IDC_FRAMES_PROTOCOL_NONE)->isChecked();
            bModbus = Radio(IDC_FRAMES_PROTOCOL_MODBUS)->isChecked();
            strGap = GapEdit()->text();
            bEditOn = GapEdit()->isEnabled();
            if (c.nChooseGap)
                Click(ActiveDialog()->GetDlgItem(c.nChooseGap));
            if (c.pszType)
                GapEdit()->setText(c.pszType);
            if (c.nChooseProtocol)
                Click(ActiveDialog()->GetDlgItem(c.nChooseProtocol));
            Click(ActiveDialog()->GetDlgItem(IDOK));
        }});
        EXPECT_EQ(bAuto, c.bAutoShown);
        EXPECT_EQ(bValue, !c.bAutoShown);
        EXPECT_EQ(bEditOn, !c.bAutoShown) << "the field counts only with its radio";
        EXPECT_EQ(bModbus, c.bModbusShown);
        EXPECT_EQ(bNone, !c.bModbusShown);
        EXPECT_EQ(strGap.toStdString(), c.pszShownGap);
        EXPECT_EQ(Settings().m_nFrameGap, c.nGapAfter);
        EXPECT_EQ(Settings().m_strProtocol, c.pszProtocolAfter);
    }
    // The settings file gets them in section "Rahmen".
    Settings().m_nFrameGap = 2500;
    Settings().m_strProtocol = "Modbus RTU";
    Frame().SaveSettings();
    const std::string strFile = m_dir.ReadFile("VOMAR.INI");
    const size_t nSection = strFile.find("[Rahmen]");
    ASSERT_NE(nSection, std::string::npos) << strFile;
    EXPECT_NE(strFile.find("Pause=2500", nSection), std::string::npos) << strFile;
    EXPECT_NE(strFile.find("Protokoll=Modbus RTU", nSection), std::string::npos) << strFile;
}

// A gap that is no whole number within its limits names the field and the
// limits, keeps the dialog open with the focus on the field, and stores
// nothing.
TEST_P(FramesDlgTest, GapOutsideItsLimitsKeepsTheDialogOpen) {
    const std::string strPrompt =
        FillArguments(ModuleText(IDS_FRAME_GAP_RANGE), {"1", "1800000000"});
    for (const char* pszGap : {"0", "-5", "1800000001", "99999999999", "", "3,5", "1e3"}) {
        SCOPED_TRACE(pszGap);
        Settings().m_nFrameGap = 0;
        std::string strSeen;
        bool bFocusOnField = false;
        Run({[&](QWidget*) {
                 Click(ActiveDialog()->GetDlgItem(IDC_FRAMES_GAP_VALUE));
                 GapEdit()->setText(pszGap);
                 Click(ActiveDialog()->GetDlgItem(IDOK));
             },
             [&](QWidget* pModal) {
                 auto* pBox = qobject_cast<QMessageBox*>(pModal);
                 ASSERT_NE(pBox, nullptr);
                 strSeen = pBox->text().toStdString();
                 Click(pBox->button(QMessageBox::Ok));
             },
             [&](QWidget* pModal) {
                 bFocusOnField = pModal->focusWidget() == GapEdit();
                 Click(ActiveDialog()->GetDlgItem(IDCANCEL));
             }});
        EXPECT_EQ(strSeen, strPrompt);
        EXPECT_TRUE(bFocusOnField);
        EXPECT_EQ(Settings().m_nFrameGap, 0);
    }
}

// Screen readers meet the choices as radio buttons, and the field by its
// name.
TEST_P(FramesDlgTest, ChoicesAreRadioButtonsAndTheFieldHasAName) {
    std::vector<QAccessible::Role> roles;
    QString strFieldName;
    Run({[&](QWidget*) {
        for (int nId : {IDC_FRAMES_GAP_AUTO, IDC_FRAMES_GAP_VALUE, IDC_FRAMES_PROTOCOL_NONE,
                        IDC_FRAMES_PROTOCOL_MODBUS})
            roles.push_back(QAccessible::queryAccessibleInterface(Radio(nId))->role());
        strFieldName = QAccessible::queryAccessibleInterface(GapEdit())->text(QAccessible::Name);
        Click(ActiveDialog()->GetDlgItem(IDCANCEL));
    }});
    EXPECT_EQ(roles, std::vector<QAccessible::Role>(4, QAccessible::RadioButton));
    EXPECT_FALSE(strFieldName.isEmpty());
}

// A change reads the capture anew in a new run, as new port settings do;
// OK without a change and Cancel leave the capture alone.
TEST_P(FramesDlgTest, OnlyAChangeStartsANewRun) {
    CPtyPair pty1, pty2;
    Start(pty1.SlavePath(), pty2.SlavePath(), "0");
    ASSERT_TRUE(Frame().IsAnyPortOpen());
    Feed(10);
    ASSERT_EQ(Frame().GetCount(), 10);
    Run({Ok()});
    EXPECT_EQ(Frame().GetCount(), 10);
    Run({[](QWidget*) {
        Click(ActiveDialog()->GetDlgItem(IDC_FRAMES_PROTOCOL_MODBUS));
        Click(ActiveDialog()->GetDlgItem(IDCANCEL));
    }});
    EXPECT_EQ(Frame().GetCount(), 10);
    EXPECT_EQ(Settings().m_strProtocol, "Keines");
    Run({[](QWidget*) {
        Click(ActiveDialog()->GetDlgItem(IDC_FRAMES_PROTOCOL_MODBUS));
        Click(ActiveDialog()->GetDlgItem(IDOK));
    }});
    EXPECT_EQ(Settings().m_strProtocol, "Modbus RTU");
    EXPECT_EQ(Frame().GetCount(), 0);
    EXPECT_TRUE(Frame().IsAnyPortOpen());
    m_pApp.reset(); // the ports close before their terminals go
}

INSTANTIATE_TEST_SUITE_P(Both, FramesDlgTest, ::testing::Values("Deutsch", "English"));

} // namespace
