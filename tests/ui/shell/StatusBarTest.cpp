// The status bar alone, on the real modules: every text a pane shows fits
// the width the pane took from its indicator string, and the panes stand in
// the order the design gives them.
#include "tests/support/AppTestSupport.h"

#include "platform/CResourceModule.h"
#include "render/ValueFormat.h"
#include "ui/shell/CStatusBar.h"

#include <QCoreApplication>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

class StatusBarTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        TestApplication();
        ASSERT_TRUE(m_module.Load(BinDir() + "/" + GetParam() + ".DLL"));
        m_pBar = std::make_unique<CStatusBar>(m_module, nullptr);
        ASSERT_TRUE(m_pBar->CreatePanes());
    }

    CResourceModule m_module;
    std::unique_ptr<CStatusBar> m_pBar;
};

TEST_P(StatusBarTest, EveryTextFitsItsPane) {
    // Each text a pane can show, the longest values included.
    const struct {
        EStatusPane ePane;
        std::function<void(CStatusBar&)> show;
    } cases[] = {
        {EStatusPane::Capture, [](CStatusBar& bar) { bar.ShowCaptureState(true); }},
        {EStatusPane::Capture, [](CStatusBar& bar) { bar.ShowCaptureState(false); }},
        {EStatusPane::Layout, [](CStatusBar& bar) { bar.ShowLayout(true); }},
        {EStatusPane::Layout, [](CStatusBar& bar) { bar.ShowLayout(false); }},
        {EStatusPane::DisplayMode, [](CStatusBar& bar) { bar.ShowDisplayMode(DISPLAY_HEX); }},
        {EStatusPane::DisplayMode, [](CStatusBar& bar) { bar.ShowDisplayMode(DISPLAY_PURE_HEX); }},
        {EStatusPane::DisplayMode, [](CStatusBar& bar) { bar.ShowDisplayMode(DISPLAY_ASCII); }},
        // 99999.99 K, the most the pane is measured for.
        {EStatusPane::BufferFill, [](CStatusBar& bar) { bar.ShowBufferFill(102'399'990); }},
        {EStatusPane::FirstPort, [](CStatusBar& bar) { bar.ShowLineEvents(1, 99, 9'999'999); }},
        {EStatusPane::SecondPort, [](CStatusBar& bar) { bar.ShowLineEvents(2, 99, 9'999'999); }},
    };
    for (const auto& c : cases) {
        c.show(*m_pBar);
        const QLabel* pPane = m_pBar->GetPane(c.ePane);
        ASSERT_NE(pPane, nullptr);
        const QString strText = m_pBar->GetPaneText(c.ePane);
        SCOPED_TRACE(strText.toStdString());
        EXPECT_FALSE(strText.isEmpty());
        EXPECT_GE(pPane->contentsRect().width() - 2 * pPane->margin(),
                  pPane->fontMetrics().horizontalAdvance(strText));
    }
}

TEST_P(StatusBarTest, PanesStandInTheirOrder) {
    m_pBar->resize(1200, 30);
    m_pBar->show();
    QCoreApplication::processEvents();
    // The span in the message area on the left, then the ports, then the
    // indicators.
    const EStatusPane order[] = {EStatusPane::SelectionSpan, EStatusPane::FirstPort,
                                 EStatusPane::SecondPort,    EStatusPane::Capture,
                                 EStatusPane::Layout,        EStatusPane::DisplayMode,
                                 EStatusPane::BufferFill};
    for (size_t i = 1; i < std::size(order); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(m_pBar->GetPane(order[i - 1])->geometry().right(),
                  m_pBar->GetPane(order[i])->geometry().left());
    }
    EXPECT_EQ(m_pBar->GetPane(EStatusPane::Message), nullptr);
}

// How far the view is behind the capture, with the number's digits grouped
// as each language writes them; nothing once it has caught up.
TEST_P(StatusBarTest, ViewBehindGroupsTheDigitsAsTheLanguageDoes) {
    const bool bDeutsch = std::string(GetParam()) == "Deutsch";
    const struct {
        int64_t nRecords;
        const char* szDeutsch;
        const char* szEnglish;
    } cases[] = {
        {0, "", ""},
        {1, "Anzeige 1 Datensatz zurück", "view 1 record behind"},
        {2, "Anzeige 2 Datensätze zurück", "view 2 records behind"},
        {999, "Anzeige 999 Datensätze zurück", "view 999 records behind"},
        {2394, "Anzeige 2.394 Datensätze zurück", "view 2,394 records behind"},
        {1234567, "Anzeige 1.234.567 Datensätze zurück", "view 1,234,567 records behind"},
        {0, "", ""},
    };
    for (const auto& c : cases) {
        m_pBar->ShowViewBehind(c.nRecords);
        EXPECT_EQ(m_pBar->GetPaneText(EStatusPane::ViewBehind),
                  QString::fromUtf8(bDeutsch ? c.szDeutsch : c.szEnglish))
            << c.nRecords;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, StatusBarTest, ::testing::Values("Deutsch", "English"));

} // namespace
