// The first start: without a device map in the settings file the Devices
// dialog is the first window, before any port opens; and the driver check
// at start warns only about ports that opened.
#include "tests/support/AppTestSupport.h"
#include "tests/support/ModalScript.h"

#include "platform/CSerialDeviceMap.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/serial/PtyPair.h"
#include "tests/support/CLineSimProcess.h"
#include "ui/dialogs/CDevicesDlg.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class AppFirstStartTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (m_pApp)
            m_pApp->ExitInstance();
        SetSerialDeviceMapFile("");
    }
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    QString ModuleText(int nId) {
        return QString::fromStdString(Win1252ToUtf8(m_pApp->m_languageModule.LoadString(nId)));
    }
    // Starts the program; the steps answer the windows start-up opens.
    void Start(std::vector<CModalScript::Step> steps) {
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        CModalScript script(std::move(steps));
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
        EXPECT_TRUE(script.Done()) << "start-up did not open every window expected";
    }
    // Ends the program, which saves the settings, and gives the file.
    std::string End() {
        m_pApp->ExitInstance();
        m_pApp.reset();
        return m_dir.ReadFile("VOMAR.INI");
    }

    CTestApplication m_application; // before everything that needs it
    CScratchDir m_dir;
    std::unique_ptr<CVomarApp> m_pApp;
};

// The Devices dialog as the first window of start-up, with the line that
// says why it came; answered by answer.
CModalScript::Step DevicesFirst(const QString& strIntroduction,
                                const std::function<void(CDevicesDlg&)>& answer) {
    return [strIntroduction, answer](QWidget* pModal) {
        auto* pDlg = qobject_cast<CDevicesDlg*>(pModal);
        ASSERT_NE(pDlg, nullptr) << "first window: " << pModal->metaObject()->className();
        auto* pLine = pDlg->findChild<QLabel*>(QStringLiteral("introduction"));
        ASSERT_NE(pLine, nullptr);
        EXPECT_EQ(pLine->text(), strIntroduction);
        // Above the form, all of it in sight.
        auto* pCom1 = pDlg->GetDlgItemAs<QComboBox>(IDC_DEVICE_COM1);
        auto* pCom4 = pDlg->GetDlgItemAs<QComboBox>(IDC_DEVICE_COM1 + 3);
        ASSERT_TRUE(pCom1 != nullptr && pCom4 != nullptr);
        EXPECT_LE(pLine->geometry().bottom(), pCom1->geometry().top());
        EXPECT_LE(pCom4->geometry().bottom(), pDlg->height());
        EXPECT_GE(pLine->height(), pLine->heightForWidth(pLine->width()));
        answer(*pDlg);
    };
}

// No settings file, or one without a device map, in either language: the
// dialog comes first; the devices chosen are stored and the ports open on
// them (the simulator's traffic arrives); the next start asks no more.
TEST_F(AppFirstStartTest, DevicesDialogComesFirstAndOkOpensTheChosenDevices) {
    const struct {
        const char* pSettings; // nullptr: no file
        const char* pLanguage;
    } cases[] = {{nullptr, "Deutsch"},
                 {"[Allgemeine Einstellungen]\nSprache=English\n", "English"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pLanguage);
        std::filesystem::remove(m_dir.SettingsPath());
        if (c.pSettings != nullptr)
            m_dir.WriteFile("VOMAR.INI", c.pSettings);
        m_dir.WriteFile("script.txt", "1 0 \"AB\"\n2 100 \"q\"\n");
        CLineSimProcess sim({"--linger", "10000", "script", m_dir.File("script.txt")});
        ASSERT_TRUE(sim.Ready());
        const std::string strLink1 = sim.Link(1).string();
        const std::string strLink2 = sim.Link(2).string();

        CResourceModule module;
        ASSERT_TRUE(module.Load(m_dir.File(std::string(c.pLanguage) + ".DLL")));
        const QString strWhy =
            QString::fromStdString(Win1252ToUtf8(module.LoadString(IDS_FIRST_START_DEVICES)));
        ASSERT_FALSE(strWhy.isEmpty());
        bool bPortsClosed = false;
        Start({DevicesFirst(strWhy, [&](CDevicesDlg& dlg) {
            bPortsClosed =
                !m_pApp->m_pMainFrame->IsPortOpen(1) && !m_pApp->m_pMainFrame->IsPortOpen(2);
            dlg.GetDlgItemAs<QComboBox>(IDC_DEVICE_COM1)
                ->setCurrentText(QString::fromStdString(strLink1));
            dlg.GetDlgItemAs<QComboBox>(IDC_DEVICE_COM1 + 1)
                ->setCurrentText(QString::fromStdString(strLink2));
            Click(dlg.GetDlgItem(IDOK));
        })});
        EXPECT_TRUE(bPortsClosed) << "no port opens before the devices are chosen";
        EXPECT_EQ(Frame().GetSettings().m_strLanguage, c.pLanguage);
        EXPECT_EQ(GetSerialDevicePath(1), strLink1);
        EXPECT_EQ(GetSerialDevicePath(2), strLink2);
        EXPECT_TRUE(Frame().ArePortsOpen());
        ASSERT_TRUE(PumpUntil([&] { return Frame().GetCount() == 3; }))
            << "records: " << Frame().GetCount();
        EXPECT_EQ(Frame().GetCurrentBuffer()[0].value, 'A');

        const std::string strSaved = End();
        EXPECT_NE(strSaved.find("[Geraete]\nCOM1=" + strLink1 + "\nCOM2=" + strLink2 + "\n"),
                  std::string::npos)
            << strSaved;
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        CModalCloser closer;
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
        EXPECT_FALSE(Frame().IsFirstStart());
        EXPECT_TRUE(Frame().ArePortsOpen()) << closer.Texts().join('|').toStdString();
        End();
    }
}

// Cancel keeps the default devices of both interfaces (here COM3 and COM2)
// and names them in the map, so the question comes once; a device chosen
// for one interface gets its default beside it. Capture is stopped, so no
// port of the machine is opened.
TEST_F(AppFirstStartTest, CancelKeepsTheDefaultDevicesAndAsksOnce) {
    const struct {
        bool bOk;
        const char* pCom3; // typed for COM3 before OK
        const char* pSaved;
    } cases[] = {
        {false, "/dev/ttyUSB7", "[Geraete]\nCOM2=/dev/ttyS1\nCOM3=/dev/ttyS2\n"},
        {true, "", "[Geraete]\nCOM2=/dev/ttyS1\nCOM3=/dev/ttyS2\n"},
        {true, "/dev/ttyUSB7", "[Geraete]\nCOM2=/dev/ttyS1\nCOM3=/dev/ttyUSB7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bOk << " " << c.pCom3);
        m_dir.WriteFile("VOMAR.INI", "[Allgemeine Einstellungen]\nSprache=English\nStop-Modus=1\n"
                                     "[SchnittstellenParameter]\nErste Schnittstelle=3\n"
                                     "Zweite Schnittstelle=2\n");
        CResourceModule module;
        ASSERT_TRUE(module.Load(m_dir.File("English.DLL")));
        Start({DevicesFirst(
            QString::fromStdString(Win1252ToUtf8(module.LoadString(IDS_FIRST_START_DEVICES))),
            [&](CDevicesDlg& dlg) {
                dlg.GetDlgItemAs<QComboBox>(IDC_DEVICE_COM1 + 2)->setCurrentText(c.pCom3);
                Click(dlg.GetDlgItem(c.bOk ? IDOK : IDCANCEL));
            })});
        EXPECT_FALSE(Frame().IsPortOpen(1) || Frame().IsPortOpen(2));
        EXPECT_EQ(GetSerialDevicePath(2), "/dev/ttyS1");
        EXPECT_EQ(GetSerialDevicePath(3), c.bOk && *c.pCom3 ? c.pCom3 : "/dev/ttyS2");
        EXPECT_EQ(Frame().GetSettings().m_devices.Get(1), "");
        const std::string strSaved = End();
        EXPECT_NE(strSaved.find(c.pSaved), std::string::npos) << strSaved;
        EXPECT_EQ(strSaved.find("COM1="), std::string::npos) << strSaved;

        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        CModalCloser closer;
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
        EXPECT_FALSE(Frame().IsFirstStart());
        End();
    }
}

// The driver check after the ports open warns about the ports that opened
// only, naming each with its device; every port's driver holds bytes back
// here (a sysfs tree of the test's own).
TEST_F(AppFirstStartTest, DriverWarningOnlyForPortsThatOpened) {
    CPtyPair pty1, pty2;
    ASSERT_TRUE(pty1.Ok() && pty2.Ok());
    const std::filesystem::path sysfs = std::filesystem::path(m_dir.Path()) / "sys";
    for (const std::string& strDevice :
         {pty1.SlavePath(), pty2.SlavePath(), std::string("/nonexistent/a"), std::string("/x/b")}) {
        const std::filesystem::path entry = sysfs / "class/tty" /
                                            std::filesystem::path(strDevice).filename() /
                                            "device/latency_timer";
        std::filesystem::create_directories(entry.parent_path());
        std::ofstream(entry) << "16\n";
    }
    const struct {
        std::string strDevice1, strDevice2;
        std::vector<int> named; // the ports the warning names; empty: none
    } cases[] = {
        {"/nonexistent/a", "/x/b", {}},
        {pty1.SlavePath(), "/x/b", {1}},
        {"/nonexistent/a", pty2.SlavePath(), {2}},
        {pty1.SlavePath(), pty2.SlavePath(), {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strDevice1 + " " + c.strDevice2);
        m_dir.WriteFile("VOMAR.INI",
                        TestSettings(c.strDevice1, c.strDevice2, "Sprache=English\nStop-Modus=1"));
        Start({});
        Frame().SetSysfsRoot(sysfs.string());
        Frame().SetCommandChecked(ID_CAPTURE_STOP, false);
        CModalCloser closer;
        Frame().OpenPortsAndCheckDrivers();
        const QString strWarning = ModuleText(IDS_FIFO_WARNING);
        const QStringList warnings = closer.Texts().filter(strWarning);
        if (c.named.empty()) {
            EXPECT_TRUE(warnings.isEmpty()) << closer.Texts().join('|').toStdString();
        } else {
            ASSERT_EQ(warnings.size(), 1) << closer.Texts().join('|').toStdString();
            // Each by its interface, port, device and the setting read.
            QString strNamed;
            for (const int nPort : c.named) {
                const std::string strDevice = nPort == 1 ? c.strDevice1 : c.strDevice2;
                const std::filesystem::path entry = sysfs / "class/tty" /
                                                    std::filesystem::path(strDevice).filename() /
                                                    "device/latency_timer";
                strNamed +=
                    QStringLiteral("\n%1: COM%2 %3, %4 = 16")
                        .arg(ModuleText(nPort == 1 ? IDS_FIRST_INTERFACE : IDS_SECOND_INTERFACE))
                        .arg(nPort)
                        .arg(QString::fromStdString(strDevice))
                        .arg(QString::fromStdString(entry.string()));
            }
            EXPECT_EQ(warnings.front(), strWarning + "\n" + strNamed);
        }
        // The failure boxes of the ports that did not open come first.
        EXPECT_EQ(closer.Texts().size(),
                  2 - static_cast<int>(c.named.size()) + (c.named.empty() ? 0 : 1))
            << closer.Texts().join('|').toStdString();
        if (!warnings.isEmpty()) {
            EXPECT_EQ(closer.Texts().back(), warnings.front());
        }
        End();
    }
}

} // namespace
