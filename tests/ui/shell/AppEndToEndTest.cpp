// End to end: the program started on the line simulator's two
// pseudo-terminals shows every byte sent, in order, in both layouts, with a
// stop and a restart in between.
#include "tests/support/AppTestSupport.h"

#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/support/CCaptureProbe.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"
#include "ui/views/ComEditView.h"
#include "ui/views/ComListModel.h"
#include "ui/views/ComListView.h"

#include <QAction>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A script of the simulator and the bytes it sends on each port.
struct SPhase {
    std::string strScript;
    std::vector<int> bytes[2];
};

// Both ports take turns; the second port sends every byte value once over
// the two phases, the first a text. Pauses let the program show records
// between the steps.
SPhase MakePhase(int nPhase) {
    SPhase phase;
    std::ostringstream script;
    const std::string strText = nPhase == 0 ? "ATZ\r\nOK\r\n" : "AT+GMR\r\n1.0\r\nOK\r\n";
    for (size_t i = 0; i < strText.size(); ++i) {
        script << "1 3 " << std::hex << static_cast<int>(static_cast<unsigned char>(strText[i]))
               << std::dec << "\n";
        phase.bytes[0].push_back(static_cast<unsigned char>(strText[i]));
        // A run of eight values of the second port after each byte.
        script << "2 2";
        for (int k = 0; k < 8; ++k) {
            const int nValue = (nPhase * 128 + static_cast<int>(i) * 8 + k) % 256;
            script << " " << std::hex << nValue << std::dec;
            phase.bytes[1].push_back(nValue);
        }
        script << "\n";
    }
    phase.strScript = script.str();
    return phase;
}

class AppEndToEndTest : public ::testing::Test {
  protected:
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    void Command(int nId) { Frame().FindCommand(nId)->trigger(); }

    // Runs the simulator with a phase's script until the program has taken
    // in and shown all of it, then stops capture.
    void RunPhase(const SPhase& phase, int nShownBefore, const std::function<int()>& shown,
                  bool bRestart) {
        m_dir.WriteFile("script.txt", phase.strScript);
        // The lines stay until capture has stopped, however slow the build.
        CLineSim sim(m_dir.Path(), {"--wait-open", "--linger", "60000", "script",
                                    QString::fromStdString(m_dir.File("script.txt"))});
        ASSERT_TRUE(sim.Started());
        if (bRestart)
            Command(ID_CAPTURE_STOP); // checked before: capture restarts
        const int nExpected =
            nShownBefore + static_cast<int>(phase.bytes[0].size() + phase.bytes[1].size());
        EXPECT_TRUE(PumpUntil([&] { return shown() >= nExpected; }))
            << shown() << " of " << nExpected;
        PumpFor(100);
        EXPECT_EQ(shown(), nExpected) << "taken in " << Frame().GetCount() << ", readers "
                                      << (CCaptureProbe(Frame()).m_pReader1 != nullptr) << " texts "
                                      << m_closer.Texts().join("|").toStdString();
        // Stopped before the simulator takes its lines away: lines that go
        // while capturing are vanished devices, reported as such.
        Command(ID_CAPTURE_STOP);
        sim.Stop();
    }

    CTestApplication m_application; // before everything that needs it
    CScratchDir m_dir;
    CModalCloser m_closer;
    std::unique_ptr<CVomarApp> m_pApp;
};

// The bytes of each port in the order the list shows them.
void ListBytes(const ComListModel& model, int nFirstRow, std::vector<int> (&bytes)[2]) {
    for (int nRow = nFirstRow; nRow < model.rowCount(); ++nRow) {
        const ComRecord& record = model.GetRecord(nRow);
        ASSERT_TRUE(record.port == 1 || record.port == 2);
        bytes[record.port - 1].push_back(record.value);
    }
}

// The bytes of each port in the edit view's text, shown in pure hex: every
// value is two hex digits and a blank in its port's line, blanks in the
// other.
void EditBytes(const QString& strText, std::vector<int> (&bytes)[2]) {
    for (const QString& strLine : strText.split(QRegularExpression("[\r\n\u2029]+"))) {
        for (int nPort = 1; nPort <= 2; ++nPort) {
            const QString strLabel = QString("Com %1: ").arg(nPort);
            if (!strLine.startsWith(strLabel))
                continue;
            for (const QString& strToken :
                 strLine.mid(strLabel.size()).split(' ', Qt::SkipEmptyParts)) {
                bool bOk = false;
                bytes[nPort - 1].push_back(strToken.toInt(&bOk, 16));
                EXPECT_TRUE(bOk) << strToken.toStdString();
            }
        }
    }
}

TEST_F(AppEndToEndTest, EveryByteInOrderInBothLayoutsAcrossAStop) {
    // Shown quickly: after 20 ms of silence or 64 waiting records.
    m_dir.WriteFile("VOMAR.INI",
                    TestSettings(m_dir.Path() + "/line1", m_dir.Path() + "/line2",
                                 "Stop-Modus=1\nDarstellung=Vertikal\nAnzeige=Reine Hexanzeige\n"
                                 "Datenanzeige=0\nAnzeige nach Millisekunden=20\n"
                                 "Anzeige nach empfangenen Zeichen=64"));
    m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
    ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
    ASSERT_TRUE(Frame().IsCommandChecked(ID_CAPTURE_STOP));

    // Phase one in the list view.
    const SPhase first = MakePhase(0);
    RunPhase(
        first, 0, [&] { return Frame().GetListView()->GetModel()->rowCount(); }, true);
    std::vector<int> listed[2];
    ListBytes(*Frame().GetListView()->GetModel(), 0, listed);
    EXPECT_EQ(listed[0], first.bytes[0]);
    EXPECT_EQ(listed[1], first.bytes[1]);

    // Stopped, switch to the text layout: refilled with phase one.
    Command(ID_ARRANGE_HORIZONTAL);
    ASSERT_NE(Frame().GetEditView(), nullptr);
    std::vector<int> edited[2];
    EditBytes(Frame().GetEditView()->toPlainText(), edited);
    EXPECT_EQ(edited[0], first.bytes[0]);
    EXPECT_EQ(edited[1], first.bytes[1]);

    // Restart: phase two is appended after phase one.
    const SPhase second = MakePhase(1);
    auto editCount = [&] {
        std::vector<int> bytes[2];
        EditBytes(Frame().GetEditView()->toPlainText(), bytes);
        return static_cast<int>(bytes[0].size() + bytes[1].size());
    };
    RunPhase(second, static_cast<int>(first.bytes[0].size() + first.bytes[1].size()), editCount,
             true);
    std::vector<int> all[2];
    EditBytes(Frame().GetEditView()->toPlainText(), all);
    for (int nPort = 0; nPort < 2; ++nPort) {
        std::vector<int> expected = first.bytes[nPort];
        expected.insert(expected.end(), second.bytes[nPort].begin(), second.bytes[nPort].end());
        EXPECT_EQ(all[nPort], expected) << "port " << nPort + 1;
    }

    // And back to the table: the current buffer (the run since the restart).
    Command(ID_ARRANGE_VERTICAL);
    std::vector<int> relisted[2];
    ListBytes(*Frame().GetListView()->GetModel(), 0, relisted);
    EXPECT_EQ(relisted[0], second.bytes[0]);
    EXPECT_EQ(relisted[1], second.bytes[1]);
    EXPECT_TRUE(m_closer.Texts().isEmpty()) << m_closer.Texts().join("|").toStdString();
}

} // namespace
