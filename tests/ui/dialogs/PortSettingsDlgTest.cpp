// The port settings dialog through its real form in both modules, its
// devices dialog, and the restart of the ports it leads to on the line
// simulator.
#include "tests/support/AppTestSupport.h"

#include "core/MessageText.h"
#include "platform/SerialDeviceList.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/support/CCaptureProbe.h"
#include "tests/support/CLineSimProcess.h"
#include "ui/dialogs/CDevicesDlg.h"
#include "ui/dialogs/CHelpTextDlg.h"
#include "ui/dialogs/CPortSettingsDlg.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The module's strings are Windows-1252 while Qt widgets hold Unicode. Expected texts go through
// this conversion so that umlauts in the German module compare equal.
QString Text(const std::string& str) {
    return QString::fromStdString(Win1252ToUtf8(str));
}

// Answers every message box with OK and keeps its text; dialogs stay.
class CBoxAnswerer {
  public:
    // A message box runs its own event loop and blocks the code that raised it, so the answer has
    // to come from a timer, which that nested loop still serves every 10 ms.
    CBoxAnswerer() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null when the topmost modal window is some other dialog, or when
            // there is none, and the tick then does nothing. The text is stored before the click,
            // while the box is certain to exist.
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_texts << pBox->text();
                pBox->button(QMessageBox::Ok)->click();
            }
        });
        m_timer.start();
    }
    // The texts in the order the boxes appeared. Tests that loop over cases clear the list before
    // each one, so a case sees its own messages alone.
    QStringList m_texts;

  private:
    QTimer m_timer;
};

// The port section of a settings file.
std::string PortSection(const std::string& strLines) {
    // The leading newline ends whatever line stands before the section, so its header starts on a
    // line of its own.
    return "\n[SchnittstellenParameter]\n" + strLines + "\n";
}

// Each test calls Start once to bring up the program, then Run to open the dialog, and afterwards
// compares Settings() with what was entered. The test parameter is the language name written to
// the settings file, so the expected texts have to come from Module() and not from literals.
class PortSettingsTest : public ::testing::TestWithParam<const char*> {
  protected:
    // The program on a settings file with these port lines, capture
    // stopped unless asked, devices that do not exist unless given.
    void Start(const std::string& strPortLines, bool bStopped = true,
               const std::string& strDevice1 = "/nonexistent/a",
               const std::string& strDevice2 = "/nonexistent/b") {
        const std::string strGeneral =
            std::string("Sprache=") + GetParam() + (bStopped ? "\nStop-Modus=1" : "\nStop-Modus=0");
        // The file must be complete before the program object is built on its path. Empty port
        // lines leave the port section without keys, which is how the tests get the default
        // values.
        m_dir.WriteFile("VOMAR.INI", TestSettings(strDevice1, strDevice2, strGeneral) +
                                         PortSection(strPortLines));
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
    }
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    CSettings& Settings() { return Frame().GetSettings(); }
    const CResourceModule& Module() { return m_pApp->m_languageModule; }
    QString ModuleText(int nId) { return Text(Module().LoadString(nId)); }

    // Runs the dialog; step runs once it shows and must end it.
    int Run(const std::function<void(CPortSettingsDlg&)>& step) {
        // The zero timer is queued before DoModal and fires once the dialog's event loop runs, so
        // the step works on an open dialog. The captures by reference hold because Run does not
        // return before that loop has ended. The result is the code DoModal gives, IDOK or
        // IDCANCEL in these tests.
        CPortSettingsDlg dlg(Module());
        dlg.m_pSettings = &Frame().GetSettings();
        QTimer::singleShot(0, &dlg, [&] {
            step(dlg);
            // A step can return early on a failed ASSERT, and DoModal would then wait forever.
            // Rejecting the dialog turns that hang into a reported failure.
            if (dlg.isVisible()) {
                ADD_FAILURE() << "the step left the dialog open";
                dlg.reject();
            }
        });
        return dlg.DoModal();
    }

    // Members are destroyed in reverse order: the program goes first, then the box answerer and
    // the directory, and the application object last, since widgets and timers depend on it.
    CTestApplication m_application;
    CScratchDir m_dir;
    CBoxAnswerer m_boxes;
    std::unique_ptr<CVomarApp> m_pApp;
};

bool Checked(const CModuleDialog& dlg, int nId) {
    // An id without a button counts as not checked, so loops over a range of ids need not know
    // which numbers are in use.
    auto* pButton = dlg.GetDlgItemAs<QAbstractButton>(nId);
    return pButton != nullptr && pButton->isChecked();
}

void Click(const CModuleDialog& dlg, int nId) {
    auto* pButton = dlg.GetDlgItemAs<QAbstractButton>(nId);
    // ASSERT_NE leaves just this helper, not the test that called it. It keeps a missing button
    // from being dereferenced and prints its id.
    ASSERT_NE(pButton, nullptr) << nId;
    pButton->click();
}

QLineEdit* Edit(const CModuleDialog& dlg, int nId) {
    return dlg.GetDlgItemAs<QLineEdit>(nId);
}

void Type(const CModuleDialog& dlg, int nId, const QString& strText) {
    // Replaces the whole content: the text is selected first, so the insertion overwrites it.
    // setText would not do here, because it resets the modified flag of the edit.
    QLineEdit* pEdit = Edit(dlg, nId);
    ASSERT_NE(pEdit, nullptr) << nId;
    pEdit->selectAll();
    pEdit->insert(strText); // as typed: marks the edit modified
    // Makes sure that typing nothing leaves an empty field. If the insertion has already removed
    // the selection, there is no character left for del() to take.
    if (strText.isEmpty())
        pEdit->del();
}

// The threshold edits and their up-down controls, which the data display
// flag enables.
constexpr int kThresholdIds[] = {IDC_PORT_REFRESH_MS, IDC_PORT_REFRESH_MS_SPIN,
                                 IDC_PORT_REFRESH_CHARS, IDC_PORT_REFRESH_CHARS_SPIN};

// The ids of every checked button of the dialog.
std::set<int> CheckedIds(const CModuleDialog& dlg) {
    // The ids come from the "id" property of the buttons. A checked button without that property
    // would enter the set as 0 and so spoil a comparison with an expected set.
    std::set<int> ids;
    for (QAbstractButton* pButton : dlg.findChildren<QAbstractButton*>())
        if (pButton->isChecked())
            ids.insert(pButton->property("id").toInt());
    return ids;
}

} // namespace

TEST_P(PortSettingsTest, DefaultsShowAndTheDataDisplayFlagSwitchesTheThresholds) {
    Start("", true);
    EXPECT_EQ(
        Run([&](CPortSettingsDlg& dlg) {
            // Comparing the whole set also proves that no further button is checked, such as a
            // second radio in one group.
            EXPECT_EQ(CheckedIds(dlg),
                      (std::set<int>{IDC_PORT_BAUD_1200, IDC_PORT_DATA_8, IDC_PORT_STOP_1,
                                     IDC_PORT_PARITY_NONE, IDC_PORT_RTS, IDC_PORT_FIRST_COM1,
                                     IDC_PORT_SECOND_COM2, IDC_PORT_DATA_DISPLAY}));
            // The thresholds hold values even while they are disabled, and the other-rate field
            // stays empty because 1200 has a radio of its own.
            EXPECT_EQ(Edit(dlg, IDC_PORT_REFRESH_CHARS)->text(), "500");
            EXPECT_EQ(Edit(dlg, IDC_PORT_REFRESH_MS)->text(), "500");
            EXPECT_EQ(Edit(dlg, IDC_PORT_OTHER_RATE)->text(), "");
            for (int nId : kThresholdIds)
                EXPECT_FALSE(dlg.GetDlgItem(nId)->isEnabled()) << nId;
            // Each interface shows the device its number opens.
            EXPECT_EQ(dlg.GetDlgItemAs<QAbstractButton>(IDC_PORT_FIRST_COM1)->text(),
                      "COM&1 (/nonexistent/a)");
            // Start gives devices for COM1 and COM2 alone, so COM4 shows its default, whose number
            // is one lower: /dev/ttyS3.
            EXPECT_EQ(dlg.GetDlgItemAs<QAbstractButton>(IDC_PORT_SECOND_COM4)->text(),
                      "COM4 (/dev/ttyS3)");
            // The flag is on by default, so this click turns it off. The thresholds are enabled
            // while the flag is off.
            Click(dlg, IDC_PORT_DATA_DISPLAY);
            for (int nId : kThresholdIds)
                EXPECT_TRUE(dlg.GetDlgItem(nId)->isEnabled()) << nId;
            // The arrows step within 200 to 2000 only.
            Type(dlg, IDC_PORT_REFRESH_MS, "2000");
            // 2000 is the upper end of the arrows' span, so a step up has to leave the text as it
            // is.
            dlg.GetDlgItem(IDC_PORT_REFRESH_MS_SPIN)->findChildren<QToolButton*>().front()->click();
            EXPECT_EQ(Edit(dlg, IDC_PORT_REFRESH_MS)->text(), "2000");
            Click(dlg, IDC_PORT_DATA_DISPLAY);
            for (int nId : kThresholdIds)
                EXPECT_FALSE(dlg.GetDlgItem(nId)->isEnabled()) << nId;
            // Help opens the help text over the dialog.
            bool bHelpShown = false;
            // The help text is modal too, so Click does not return until it is closed. This timer
            // is served by the inner loop, notes that the help appeared and closes it.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (auto* pHelp = dynamic_cast<CHelpTextDlg*>(QApplication::activeModalWidget())) {
                    bHelpShown = true;
                    pHelp->reject();
                }
            });
            poll.start(10);
            Click(dlg, IDC_PORT_HELP);
            poll.stop();
            EXPECT_TRUE(bHelpShown);
            Click(dlg, IDCANCEL);
        }),
        IDCANCEL);
    EXPECT_EQ(Settings().m_nDataDisplay, 1);
}

// The edits accept 0 to 50000 characters and 0 to 2000 ms, which is wider than the span of the
// arrows. The cases take both ends, one step beyond each upper end, a text with a letter and an
// empty field.
TEST_P(PortSettingsTest, ThresholdsAreHeldToTheEditsLimitsNotTheArrows) {
    Start("", true);
    const struct {
        const char* pszChars;
        const char* pszMs;
        int nPrompt; // 0: accepted
        // The upper limit the message must name. It is empty for prompts about text that is no
        // number, and it also helps to tell below which field is at fault.
        const char* pszLimit;
    } cases[] = {
        {"50000", "2000", 0, ""},
        {"0", "0", 0, ""},
        {"50001", "500", IDS_PARSE_INT_RANGE, "50000"},
        {"500", "2001", IDS_PARSE_INT_RANGE, "2000"},
        {"12a", "500", IDS_PARSE_UINT, ""},
        {"500", "", IDS_PARSE_UINT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszChars) + " " + c.pszMs);
        // An accepted case writes its numbers to the settings, so each case starts again from 500
        // and 500.
        Settings().m_nRefreshChars = 500;
        Settings().m_nRefreshMs = 500;
        m_boxes.m_texts.clear();
        const int nResult = Run([&](CPortSettingsDlg& dlg) {
            // Turns the data display off, which enables the two thresholds. This relies on the
            // flag being on when the dialog opens.
            Click(dlg, IDC_PORT_DATA_DISPLAY);
            Type(dlg, IDC_PORT_REFRESH_CHARS, c.pszChars);
            Type(dlg, IDC_PORT_REFRESH_MS, c.pszMs);
            Click(dlg, IDOK);
            if (c.nPrompt == 0)
                return;
            EXPECT_TRUE(dlg.isVisible());
            // The focus must return to the wrong field. For 500 and "2001" the limit is 2000, so
            // it is the ms edit; an empty ms text leads there too; "12a" and "50001" lead to the
            // character edit.
            const int nField = std::string(c.pszLimit) == "2000" || *c.pszMs == '\0'
                                   ? IDC_PORT_REFRESH_MS
                                   : IDC_PORT_REFRESH_CHARS;
            EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(nField));
            Click(dlg, IDCANCEL);
        });
        if (c.nPrompt == 0) {
            EXPECT_EQ(nResult, IDOK);
            EXPECT_EQ(Settings().m_nRefreshChars, std::stoi(c.pszChars));
            EXPECT_EQ(Settings().m_nRefreshMs, std::stoi(c.pszMs));
            EXPECT_EQ(Settings().m_nDataDisplay, 0);
            EXPECT_TRUE(m_boxes.m_texts.isEmpty());
            // The accepted dialog has stored the flag as off. Without this line the click of the
            // next case would switch it on and disable the thresholds.
            Settings().m_nDataDisplay = 1;
            continue;
        }
        EXPECT_EQ(nResult, IDCANCEL);
        EXPECT_EQ(Settings().m_nRefreshChars, 500);
        EXPECT_EQ(Settings().m_nRefreshMs, 500);
        EXPECT_EQ(Settings().m_nDataDisplay, 1) << "nothing written";
        // An ASSERT, because front() below needs an entry. The count also shows that one wrong
        // value raises one message.
        ASSERT_EQ(m_boxes.m_texts.size(), 1);
        QString strPrompt = ModuleText(c.nPrompt);
        // Fills in the limits as the program does, for example 0 and 50000. A prompt without these
        // markers passes through unchanged.
        strPrompt.replace("%1", "0").replace("%2", c.pszLimit);
        EXPECT_EQ(m_boxes.m_texts.front(), strPrompt);
    }
}

TEST_P(PortSettingsTest, SameInterfaceTwiceShowsItsMessageAndWritesNothing) {
    Start("", true);
    EXPECT_EQ(Run([&](CPortSettingsDlg& dlg) {
                  Click(dlg, IDC_PORT_FIRST_COM2); // first: COM2, the second is COM2 already
                  Click(dlg, IDC_PORT_BAUD_9600);  // and a change that must not land
                  Click(dlg, IDOK);
                  EXPECT_TRUE(dlg.isVisible());
                  Click(dlg, IDCANCEL);
              }),
              IDCANCEL);
    // Comparing with a list of one entry checks the text and also that no second box came up.
    EXPECT_EQ(m_boxes.m_texts, QStringList{ModuleText(IDS_SAME_INTERFACE)});
    // The interface check has to come before any value is stored: COM1 and 1200 are still set
    // although COM2 and 9600 were chosen in the dialog.
    EXPECT_EQ(Settings().m_nFirstPort, 1);
    EXPECT_EQ(Settings().m_nBaudRate, 1200);
}

TEST_P(PortSettingsTest, ValuesNoControlOffersShowNothingAndAreKept) {
    Start("BaudRate=14400\nDatenBits=5\nStopBits=3\nParitaet=M\nErste Schnittstelle=7", true);
    EXPECT_EQ(Run([&](CPortSettingsDlg& dlg) {
                  // Runs over the radios for rate, data bits, stop bits and parity in one go,
                  // which needs their ids to lie in this order without another checked button
                  // between them.
                  for (int nId = IDC_PORT_BAUD_FIRST; nId <= IDC_PORT_PARITY_ODD; ++nId)
                      EXPECT_FALSE(Checked(dlg, nId)) << nId;
                  for (int nId = IDC_PORT_FIRST_COM1; nId <= IDC_PORT_FIRST_COM4; ++nId)
                      EXPECT_FALSE(Checked(dlg, nId)) << nId;
                  // The other-rate field shows the rate no radio has.
                  EXPECT_EQ(Edit(dlg, IDC_PORT_OTHER_RATE)->text(), "14400");
                  Click(dlg, IDOK);
              }),
              IDOK);
    // Confirming without a choice keeps the rate, data bits, stop bits and parity from the file.
    // The interface differs: the 7 from the file does not survive and becomes 0.
    EXPECT_EQ(Settings().m_nBaudRate, 14400);
    EXPECT_EQ(Settings().m_nDataBits, 5);
    EXPECT_EQ(Settings().m_nStopBits, 3);
    EXPECT_EQ(Settings().m_cParity, 'M');
    EXPECT_EQ(Settings().m_nFirstPort, 0) << "an interface group with nothing chosen";
    EXPECT_EQ(Settings().m_nSecondPort, 2);
}

TEST_P(PortSettingsTest, OtherRateTakesAnyRateAndOneRateIsChosenAtATime) {
    Start("", true);
    EXPECT_EQ(Run([&](CPortSettingsDlg& dlg) {
                  Type(dlg, IDC_PORT_OTHER_RATE, "3000000");
                  EXPECT_FALSE(Checked(dlg, IDC_PORT_BAUD_1200))
                      << "typing a rate clears the radios";
                  Click(dlg, IDC_PORT_BAUD_9600);
                  EXPECT_EQ(Edit(dlg, IDC_PORT_OTHER_RATE)->text(), "")
                      << "a radio empties the field";
                  // 10 lies below the lower limit of 50, so OK raises a message and the dialog
                  // stays open. The next rate is typed into the same dialog and accepted.
                  Type(dlg, IDC_PORT_OTHER_RATE, "10");
                  Click(dlg, IDOK);
                  EXPECT_TRUE(dlg.isVisible());
                  EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(IDC_PORT_OTHER_RATE));
                  Type(dlg, IDC_PORT_OTHER_RATE, "12000000");
                  Click(dlg, IDOK);
              }),
              IDOK);
    QString strPrompt = ModuleText(IDS_OTHER_RATE_RANGE);
    // The single message belongs to the rate of 10. 12000000 lies within 50 to 20000000 and passes
    // silently.
    EXPECT_EQ(m_boxes.m_texts,
              QStringList{strPrompt.replace("%1", "50").replace("%2", "20000000")});
    EXPECT_EQ(Settings().m_nBaudRate, 12000000);
}

// The other rate is digits: keys of anything else never reach the field,
// and each wrong number gives one message that names the field (by its
// label in the form) and the limits, with the focus back in the field.
TEST_P(PortSettingsTest, OtherRateTakesDigitsOnlyAndNamesItselfAndItsLimits) {
    Start("", true);
    const struct {
        // The keys are sent one at a time and pszShown is what must arrive in the field: of
        // "96a0x0" the letters are dropped and 9600 remains, of "-1 200" the sign and the space go
        // and 1200 remains. 49 and 20000001 lie one outside the limits.
        const char* pszKeys;
        const char* pszShown;
        bool bAccepted;
    } cases[] = {
        {"96a0x0", "9600", true},
        {"-1 200", "1200", true},
        {"49", "49", false},
        {"20000001", "20000001", false},
        {"99999999999", "99999999999", false}, // beyond any 32-bit number
        {"20000000", "20000000", true},
    };
    QString strPrompt = ModuleText(IDS_OTHER_RATE_RANGE);
    strPrompt.replace("%1", "50").replace("%2", "20000000");
    QString strLabel;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszKeys);
        // An accepted case stores its rate, so the start value is set again. It is also what a
        // rejected case must leave behind.
        Settings().m_nBaudRate = 1200;
        m_boxes.m_texts.clear();
        const int nResult = Run([&](CPortSettingsDlg& dlg) {
            QLineEdit* pEdit = Edit(dlg, IDC_PORT_OTHER_RATE);
            ASSERT_NE(pEdit, nullptr);
            pEdit->setFocus();
            // Real key events pass through the field's own key handling, which Type() would
            // bypass. The key code is 0 because the character travels in the event's text. The
            // inner c hides the case of the same name until the loop ends.
            for (const char c : std::string(c.pszKeys)) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
                QApplication::sendEvent(pEdit, &key);
            }
            EXPECT_EQ(pEdit->text(), c.pszShown);
            // The message starts with the field's label as the form shows it.
            for (const QLabel* pLabel : dlg.findChildren<QLabel*>())
                if (pLabel->text().endsWith(':') && strPrompt.startsWith(pLabel->text()))
                    strLabel = pLabel->text();
            Click(dlg, IDOK);
            if (c.bAccepted)
                return;
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.focusWidget(), pEdit);
            Click(dlg, IDCANCEL);
        });
        if (c.bAccepted) {
            EXPECT_EQ(nResult, IDOK);
            EXPECT_EQ(Settings().m_nBaudRate, std::stoi(c.pszShown));
            EXPECT_TRUE(m_boxes.m_texts.isEmpty());
        } else {
            EXPECT_EQ(nResult, IDCANCEL);
            EXPECT_EQ(Settings().m_nBaudRate, 1200) << "nothing written";
            EXPECT_EQ(m_boxes.m_texts, QStringList{strPrompt});
        }
    }
    EXPECT_FALSE(strLabel.isEmpty()) << "no label of the form starts the message";
}

TEST_P(PortSettingsTest, DevicesDialogMapsThePortsOnlyWhenBothDialogsAreConfirmed) {
    Start("", true);
    const std::vector<std::string> found = ListSerialDevices();
    // Opens the devices dialog from within the port dialog. The timer is queued first because
    // Click blocks while the devices dialog is open, and that is also why step may be captured by
    // reference.
    auto devices = [&](CPortSettingsDlg& dlg, const std::function<void(CDevicesDlg&)>& step) {
        QTimer::singleShot(0, &dlg, [&] {
            auto* pDevices = qobject_cast<CDevicesDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(pDevices, nullptr);
            step(*pDevices);
        });
        Click(dlg, IDC_PORT_DEVICES);
    };
    // The combo ids follow one another by port, so COM3 is IDC_DEVICE_COM1 + 2.
    auto combo = [](CDevicesDlg& dlg, int nPort) {
        return dlg.GetDlgItemAs<QComboBox>(IDC_DEVICE_COM1 + nPort - 1);
    };
    EXPECT_EQ(Run([&](CPortSettingsDlg& dlg) {
                  devices(dlg, [&](CDevicesDlg& dev) {
                      ASSERT_NE(combo(dev, 4), nullptr);
                      EXPECT_EQ(combo(dev, 1)->currentText(), "/nonexistent/a");
                      // A port without an entry shows an empty text and names its default device
                      // as a placeholder: COM3 gives /dev/ttyS2.
                      EXPECT_EQ(combo(dev, 3)->currentText(), "");
                      EXPECT_EQ(combo(dev, 3)->lineEdit()->placeholderText(),
                                Text(FormatMessageText(Module().LoadString(IDS_DEVICE_DEFAULT),
                                                       {"/dev/ttyS2"})));
                      // The counts must agree before the loop, which uses one index for both
                      // lists. The list found at the start of the test is the reference, so the
                      // test runs with any number of devices on the machine.
                      ASSERT_EQ(combo(dev, 2)->count(), static_cast<int>(found.size()));
                      for (size_t n = 0; n < found.size(); ++n)
                          EXPECT_EQ(combo(dev, 2)->itemText(static_cast<int>(n)).toStdString(),
                                    found[n]);
                      combo(dev, 2)->setCurrentText("ttyUSB1"); // not a full path
                      Click(dev, IDOK);
                      EXPECT_TRUE(dev.isVisible());
                      // The blanks around the path are dropped, as the button text below shows.
                      // Emptying COM1 returns it to its default, /dev/ttyS0.
                      combo(dev, 2)->setCurrentText(" /dev/ttyUSB1 ");
                      combo(dev, 1)->setCurrentText("");
                      Click(dev, IDOK);
                  });
                  // Confirming the devices dialog relabels the buttons of the port dialog at once,
                  // in both interface groups, while the settings still hold the old map.
                  EXPECT_EQ(dlg.GetDlgItemAs<QAbstractButton>(IDC_PORT_FIRST_COM2)->text(),
                            "COM&2 (/dev/ttyUSB1)");
                  EXPECT_EQ(dlg.GetDlgItemAs<QAbstractButton>(IDC_PORT_SECOND_COM1)->text(),
                            "COM1 (/dev/ttyS0)");
                  // Cancelled here, the settings keep their map.
                  Click(dlg, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(Settings().m_devices.Get(1), "/nonexistent/a");
    // The one box comes from "ttyUSB1" and has to name the port concerned, COM2.
    EXPECT_EQ(m_boxes.m_texts.size(), 1);
    EXPECT_TRUE(m_boxes.m_texts.front().contains("COM2")) << m_boxes.m_texts.front().toStdString();

    EXPECT_EQ(Run([&](CPortSettingsDlg& dlg) {
                  devices(dlg, [&](CDevicesDlg& dev) {
                      combo(dev, 3)->setCurrentText("/dev/serial/by-id/usb-FTDI_A&B-if00-port0");
                      Click(dev, IDOK);
                  });
                  // A single & in a button text marks a shortcut key, so the one in the path is
                  // doubled for display. The settings and the file keep the path with one &.
                  EXPECT_EQ(dlg.GetDlgItemAs<QAbstractButton>(IDC_PORT_SECOND_COM3)->text(),
                            "COM3 (/dev/serial/by-id/usb-FTDI_A&&B-if00-port0)");
                  Click(dlg, IDOK);
              }),
              IDOK);
    EXPECT_EQ(Settings().m_devices.Get(3), "/dev/serial/by-id/usb-FTDI_A&B-if00-port0");
    m_pApp->ExitInstance();
    const std::string strSaved = m_dir.ReadFile("VOMAR.INI");
    EXPECT_NE(strSaved.find("COM3=/dev/serial/by-id/usb-FTDI_A&B-if00-port0"), std::string::npos)
        << strSaved;
}

// The ports run on one simulator; OK in the dialog moves both to another
// one at a new rate, and a new run starts there.
TEST(PortSettingsRestart, PortsReopenOnTheNewDevicesAtTheNewRateWithFreshClocks) {
    // The program is declared after the simulators and the application object, so it is destroyed
    // before them and its lines exist as long as it does.
    CTestApplication application;
    CScratchDir dir;
    CBoxAnswerer boxes;
    // Constructed before the program, which then takes its map from its
    // own settings file.
    CLineSimProcess simOld({"bulk", "--bytes", "1000000", "--rate", "500"});
    constexpr int kBytes = 3000;
    // It stays after its traffic, so the lines never vanish under the run.
    CLineSimProcess simNew({"--linger", "60000", "bulk", "--bytes", std::to_string(kBytes)});
    ASSERT_TRUE(simOld.Ready() && simNew.Ready());
    dir.WriteFile("VOMAR.INI", TestSettings(simOld.Link(1).string(), simOld.Link(2).string(),
                                            "Sprache=English\nStop-Modus=0") +
                                   PortSection("BaudRate=9600"));
    auto pApp = std::make_unique<CVomarApp>(dir.Path(), dir.SettingsPath());
    ASSERT_TRUE(pApp->InitInstance({"-Embedding"}));
    CMainFrame& frame = *pApp->m_pMainFrame;
    // Records from the old line prove that a capture is under way, so the start time read next
    // belongs to a real run that the dialog then replaces.
    ASSERT_TRUE(PumpUntil([&] { return frame.GetCount() > 20; })) << "the old line runs";
    const int64_t llStartBefore = CCaptureProbe(frame).m_llCaptureStart;

    // The frame opens the dialog itself here, so the step finds it as the active modal window. The
    // timers nest: the first runs in the loop of the port dialog, the second in that of the
    // devices dialog. Click on the devices button returns after the inner dialog is confirmed, and
    // then OK confirms the outer one.
    QTimer::singleShot(0, &frame, [&] {
        auto* pDlg = qobject_cast<CPortSettingsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        Type(*pDlg, IDC_PORT_OTHER_RATE, "250000");
        QTimer::singleShot(0, pDlg, [&] {
            auto* pDevices = qobject_cast<CDevicesDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(pDevices, nullptr);
            for (int nPort = 1; nPort <= 2; ++nPort)
                pDevices->GetDlgItemAs<QComboBox>(IDC_DEVICE_COM1 + nPort - 1)
                    ->setCurrentText(QString::fromStdString(simNew.Link(nPort).string()));
            Click(*pDevices, IDOK);
        });
        Click(*pDlg, IDC_PORT_DEVICES);
        Click(*pDlg, IDOK);
    });
    // Returns after the dialog has closed, so the new rate can be checked straight away.
    frame.OnCommand(ID_PORT_SETTINGS);
    EXPECT_EQ(frame.GetSettings().m_nBaudRate, 250000);

    // Only the new line's pattern is in the new run, from its first byte:
    // byte i of port p is (i + 17p) mod 251.
    ASSERT_TRUE(PumpUntil([&] { return frame.GetCount() >= 2 * kBytes; }))
        << frame.GetCount() << " boxes " << boxes.m_texts.join('|').toStdString();
    // Waits a little longer before the exact count, so that surplus records, such as leftovers of
    // the old line, would have time to show up.
    PumpFor(100);
    EXPECT_EQ(frame.GetCount(), 2 * kBytes);
    EXPECT_GT(CCaptureProbe(frame).m_llCaptureStart, llStartBefore);
    // The clock of the first port must start with the new run and not carry on from the old one.
    EXPECT_EQ(CCaptureProbe(frame).m_llStart1, CCaptureProbe(frame).m_llCaptureStart);
    // The bytes of both ports are mixed in one buffer, so each port counts its own position in the
    // pattern.
    int nNext[2] = {0, 0};
    for (int n = 0; n < frame.GetCount(); ++n) {
        const ComRecord& record = frame.GetCurrentBuffer()[n];
        ASSERT_TRUE(record.port == 1 || record.port == 2) << n;
        const int nIndex = nNext[record.port - 1]++;
        // Port 1 starts with 17 and port 2 with 34. Byte 234 of port 1 is (234 + 17) mod 251 = 0,
        // where the pattern wraps. A lost, doubled or foreign byte breaks the sequence at its
        // record.
        ASSERT_EQ(record.value, (nIndex + 17 * record.port) % 251) << "record " << n;
        ASSERT_GE(record.sinceStart, 0);
    }
    EXPECT_EQ(nNext[0], kBytes);
    EXPECT_EQ(nNext[1], kBytes);

    // The device itself runs at the new rate.
    for (int nPort = 1; nPort <= 2; ++nPort) {
        // A second descriptor on the same line reads the settings the program has made. O_NOCTTY
        // keeps the line from becoming the controlling terminal of the test, and O_NONBLOCK keeps
        // open() from waiting for a carrier.
        const int fd = ::open(simNew.Link(nPort).c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        // 250000 has no speed constant of its own in Linux. Such a rate is set with BOTHER and
        // stands as a plain number in c_ispeed, which termios2 and TCGETS2 give access to.
        termios2 tio{};
        ASSERT_EQ(::ioctl(fd, TCGETS2, &tio), 0);
        ::close(fd);
        EXPECT_EQ(tio.c_cflag & CBAUD, static_cast<tcflag_t>(BOTHER));
        EXPECT_EQ(tio.c_ispeed, 250000u);
    }
    pApp->ExitInstance();
    // Read after ExitInstance, so the check covers what the program leaves on disk for its next
    // start.
    const std::string strSaved = dir.ReadFile("VOMAR.INI");
    EXPECT_NE(strSaved.find("COM1=" + simNew.Link(1).string()), std::string::npos) << strSaved;
    EXPECT_NE(strSaved.find("BaudRate=250000"), std::string::npos) << strSaved;
}

// Runs every TEST_P above once per language. The values go into the settings file as they stand,
// so they must be names the program knows. The restart test is a plain TEST and runs once, in
// English.
INSTANTIATE_TEST_SUITE_P(Both, PortSettingsTest, ::testing::Values("Deutsch", "English"));
