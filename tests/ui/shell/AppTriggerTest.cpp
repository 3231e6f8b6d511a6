// The Trigger command from end to end: the dialog confirmed in the running
// program re-arms the trigger, and the new start sequence arriving on the
// line simulator's first line starts the capture.
#include "tests/support/AppTestSupport.h"

#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/support/CCaptureProbe.h"
#include "tests/support/CLineSimProcess.h"
#include "ui/dialogs/CTriggerDlg.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class AppTriggerTest : public ::testing::Test {
  protected:
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    void Command(int nId) { Frame().FindCommand(nId)->trigger(); }

    CTestApplication m_application; // before everything that needs it
    CScratchDir m_dir;
    std::unique_ptr<CLineSimProcess> m_pSim;
    std::unique_ptr<CVomarApp> m_pApp;
};

// Types into a field of the dialog as key presses, replacing its text.
void Retype(CTriggerDlg& dlg, int nId, const QString& strText) {
    auto* pEdit = dlg.GetDlgItemAs<QLineEdit>(nId);
    ASSERT_NE(pEdit, nullptr);
    pEdit->selectAll();
    for (const QChar c : strText) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(pEdit, &press);
    }
}

TEST_F(AppTriggerTest, OkReArmsTheTriggerOnTheNewStartSequence) {
    // The first line sends the old start sequence AB, then the new one XY
    // after a z; the second line talks before and after. The pauses keep
    // the order of the two lines' bytes beyond doubt even when both cores
    // are busy with other work: a reader that gets the processor late
    // stamps its byte late too.
    m_dir.WriteFile("script.txt", "1 0 \"AB\"\n2 400 \"q\"\n1 400 \"zXY\"\n1 400 \"hi\"\n"
                                  "2 400 \"r\"\n");
    m_pSim = std::make_unique<CLineSimProcess>(
        std::vector<std::string>{"--linger", "10000", "script", m_dir.File("script.txt")});
    ASSERT_TRUE(m_pSim->Ready());
    m_dir.WriteFile("VOMAR.INI", TestSettings(m_pSim->Link(1).string(), m_pSim->Link(2).string(),
                                              "Stop-Modus=1\nDarstellung=Vertikal\nDatenanzeige=0\n"
                                              "Anzeige nach Millisekunden=20\n") +
                                     "[TriggerParameter]\nStartSequenz=41 42\nStopSequenz=\n"
                                     "TriggerungEnabled=0\nTriggerSchnittstelle=1\n");
    m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
    ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
    ASSERT_TRUE(Frame().FindCommand(ID_TRIGGER_SETTINGS)->isEnabled());
    // An earlier start left a capture running; the dialog's OK ends that.
    CCaptureProbe(Frame()).m_bCapturing = true;

    bool bShown = false;
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<CTriggerDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        bShown = true;
        qobject_cast<QAbstractButton*>(pDlg->GetDlgItem(IDC_TRIGGER_ENABLED))->click();
        Retype(*pDlg, IDC_TRIGGER_START_CHARS, "XY");
        qobject_cast<QAbstractButton*>(pDlg->GetDlgItem(IDOK))->click();
    });
    Command(ID_TRIGGER_SETTINGS);
    ASSERT_TRUE(bShown);
    EXPECT_EQ(Frame().GetSettings().m_strStartSeq, "5859");
    EXPECT_EQ(Frame().GetSettings().m_bTriggerEnabled, 1);
    EXPECT_EQ(CCaptureProbe(Frame()).m_start.m_nLen, 2);
    EXPECT_FALSE(CCaptureProbe(Frame()).m_bCapturing);

    // Capture on: the simulator plays its script.
    CModalCloser closer;
    Command(ID_CAPTURE_STOP);
    ASSERT_FALSE(Frame().IsCaptureStopped());
    EXPECT_TRUE(PumpUntil([&] { return Frame().GetCount() >= 5; })) << Frame().GetCount();
    PumpFor(200);
    Command(ID_CAPTURE_STOP);

    // Held back until X Y, which open the new capture; the second line's q
    // came while waiting and is dropped, its r came while capturing.
    std::vector<std::pair<int, int>> stored;
    for (int i = 0; i < Frame().GetCount(); ++i)
        stored.emplace_back(Frame().GetCurrentBuffer()[i].port,
                            Frame().GetCurrentBuffer()[i].value);
    const std::vector<std::pair<int, int>> expected = {
        {1, 'X'}, {1, 'Y'}, {1, 'h'}, {1, 'i'}, {2, 'r'}};
    EXPECT_EQ(stored, expected);
    EXPECT_TRUE(closer.Texts().isEmpty()) << closer.Texts().join("|").toStdString();
}

} // namespace
