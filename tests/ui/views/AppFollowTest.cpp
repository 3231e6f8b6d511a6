// Reading while the capture runs, in the whole main window, in both layouts
// and both languages: a view scrolled away stays where it is while records
// arrive and follows again by its button and by End; a selection survives
// arriving records; the status bar says how far the view is behind.
#include "tests/support/AppTestSupport.h"

#include "res/ResourceIds.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CStatusBar.h"
#include "ui/shell/CVomarApp.h"
#include "ui/views/CViewFollower.h"
#include "ui/views/ComEditView.h"
#include "ui/views/ComListView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

class FollowAppTest : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {
  protected:
    std::string Layout() const { return std::get<0>(GetParam()); }
    std::string Language() const { return std::get<1>(GetParam()); }

    // Stopped, in the layout and language of the parameter, showing records
    // at the pace of nDataDisplay: 1 is one record per timer tick, 0 all
    // once the line has been quiet for a millisecond.
    void Start(int nDataDisplay) {
        m_dir.WriteFile("VOMAR.INI",
                        TestSettings("/nonexistent/a", "/nonexistent/b",
                                     "Sprache=" + Language() + "\nStop-Modus=1\nDatenanzeige=" +
                                         std::to_string(nDataDisplay) +
                                         "\nAnzeige nach Millisekunden=1\n"
                                         "Anzeige nach empfangenen Zeichen=0\nDarstellung=" +
                                         Layout()));
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
        ASSERT_TRUE(PumpUntil([this] { return Frame().isVisible(); }));
    }
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    CCaptureView& View() {
        if (Layout() == "Horizontal")
            return *Frame().GetEditView();
        return *Frame().GetListView();
    }
    QAbstractScrollArea& ViewWidget() {
        if (Layout() == "Horizontal")
            return *Frame().GetEditView();
        return *Frame().GetListView();
    }
    QScrollBar& Bar() { return *ViewWidget().verticalScrollBar(); }

    // Takes nCount more records in, both ports in turn, 1 ms apart.
    void Take(int nCount) {
        for (int i = 0; i < nCount; ++i, ++m_nTaken)
            Frame().OnReceivedChar(ReceivedChar{static_cast<uint8_t>(1 + m_nTaken % 2),
                                                0x30 + m_nTaken % 10, 1'000'000LL * m_nTaken});
    }
    // ... and waits until the view shows them all.
    void Feed(int nCount) {
        Take(nCount);
        ASSERT_TRUE(PumpUntil([this] {
            return View().GetViewRecords().size() == static_cast<size_t>(m_nTaken);
        })) << View().GetViewRecords().size();
        QCoreApplication::processEvents();
    }
    bool AtEnd() {
        QCoreApplication::processEvents();
        return Bar().maximum() > 0 && Bar().value() == Bar().maximum();
    }
    void Key(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, nKey, modifiers);
        QApplication::sendEvent(&ViewWidget(), &press);
    }

    CTestApplication m_application;
    CScratchDir m_dir;
    CModalCloser m_closer;
    std::unique_ptr<CVomarApp> m_pApp;
    int m_nTaken = 0;
};

TEST_P(FollowAppTest, ScrolledAwayViewStaysUntilFollowOrEnd) {
    Start(0);
    Feed(500);
    EXPECT_TRUE(AtEnd());
    CViewFollower& follower = View().GetFollower();
    QToolButton* pButton = follower.GetButton();
    EXPECT_FALSE(pButton->isVisible());

    // To the first record: it stays at the top while records arrive.
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Bar().value(), 0);
    Feed(300);
    EXPECT_EQ(Bar().value(), 0);
    EXPECT_FALSE(AtEnd());
    // The button says what it does, in the module's language.
    ASSERT_TRUE(pButton->isVisible());
    EXPECT_EQ(pButton->text(), Language() == "Deutsch" ? "Folgen" : "Follow");
    EXPECT_EQ(pButton->accessibleName(), pButton->text());
    pButton->click();
    EXPECT_TRUE(AtEnd());
    Feed(200);
    EXPECT_TRUE(AtEnd());

    // A page up, then End.
    Key(Qt::Key_PageUp);
    const int nAt = Bar().value();
    EXPECT_LT(nAt, Bar().maximum());
    Feed(300);
    EXPECT_EQ(Bar().value(), nAt);
    Key(Qt::Key_End);
    EXPECT_TRUE(AtEnd());
    Feed(100);
    EXPECT_TRUE(AtEnd());
    EXPECT_FALSE(pButton->isVisible());
}

TEST_P(FollowAppTest, SelectionSurvivesArrivingRecords) {
    Start(0);
    Feed(500);
    View().SelectRecords({400, 401});
    const QString strSpan = Frame().GetPaneText(EStatusPane::SelectionSpan);
    EXPECT_FALSE(strSpan.isEmpty());
    Feed(1000);
    const std::vector<int> selected = View().GetSelectedRecords();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(View().GetViewRecords()[static_cast<size_t>(selected[0])].index, 400);
    EXPECT_EQ(View().GetViewRecords()[static_cast<size_t>(selected[1])].index, 401);
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::SelectionSpan), strSpan);
}

TEST_P(FollowAppTest, StatusBarSaysHowFarTheViewIsBehind) {
    Start(1);
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::ViewBehind), "");
    // One record per tick: 40 records take two seconds to show.
    Take(40);
    const QRegularExpression behind(Language() == "Deutsch"
                                        ? QStringLiteral("^Anzeige (\\d+) Datensätze zurück$")
                                        : QStringLiteral("^view (\\d+) records behind$"));
    int nShownBehind = 0;
    ASSERT_TRUE(PumpUntil([&] {
        const QRegularExpressionMatch match =
            behind.match(Frame().GetPaneText(EStatusPane::ViewBehind));
        if (match.hasMatch())
            nShownBehind = match.captured(1).toInt();
        return match.hasMatch();
    })) << Frame().GetPaneText(EStatusPane::ViewBehind).toStdString();
    EXPECT_GT(nShownBehind, 1);
    EXPECT_LT(nShownBehind, 40);
    EXPECT_LT(View().GetViewRecords().size(), 40u);

    // Gone once the view has caught up.
    ASSERT_TRUE(PumpUntil([&] { return Frame().GetPaneText(EStatusPane::ViewBehind).isEmpty(); }));
    EXPECT_EQ(View().GetViewRecords().size(), 40u);
    EXPECT_EQ(Frame().GetShown(), Frame().GetCount());
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndModules, FollowAppTest,
                         ::testing::Combine(::testing::Values("Horizontal", "Vertikal"),
                                            ::testing::Values("Deutsch", "English")));

} // namespace
