// The status bar alone, on the real modules: every text an indicator pane
// shows fits the width the pane took from its indicator string, the ports'
// panes grow to their texts or keep them whole in their tooltips, and the
// panes stand in the order the design gives them.
#include "tests/support/AppTestSupport.h"

#include "core/CPortState.h"
#include "platform/CResourceModule.h"
#include "render/ValueFormat.h"
#include "ui/shell/CStatusBar.h"
#include "ui/shell/CStatusPane.h"

#include <QCoreApplication>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <span>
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

// The ports' panes grow to their texts, the longest values included; on a
// bar too narrow for them they shorten the text and hold all of it in the
// tooltip, above the pane's own tip.
TEST_P(StatusBarTest, PortPanesGrowToTheirTextsOrShowItWholeInTheTooltip) {
    const std::string strDevice = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0";
    CPortState open;
    open.eState = CPortState::Open;
    open.nPort = 99;
    open.strDevice = strDevice;
    open.line = {115200, 'S', 8, 2};
    open.llLineEvents = 9'999'999;
    CPortState failed = open;
    failed.eState = CPortState::Failed;
    failed.strReason = strDevice + ": No such file or directory";
    CPortState loaded = open;
    loaded.eState = CPortState::Loaded;
    const struct {
        CPortState state;
        const char* pText; // the pane's text, in English
        const char* pTip;  // its tooltip, in English
    } cases[] = {
        {open, "COM99 %1 115200 8S2: 9999999 errors", ""},
        {failed, "COM99 not open: 9999999 errors", "%1: No such file or directory"},
        {loaded, "COM99 file: 9999999 errors", "Records loaded from /tmp/Messung.BIN"},
    };
    m_pBar->resize(3000, 30);
    m_pBar->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        for (int nInterface : {1, 2}) {
            const EStatusPane ePane =
                nInterface == 1 ? EStatusPane::FirstPort : EStatusPane::SecondPort;
            m_pBar->resize(3000, 30);
            m_pBar->ShowPortState(nInterface, c.state, "/tmp/Messung.BIN");
            QCoreApplication::processEvents();
            auto* pPane = dynamic_cast<CStatusPane*>(m_pBar->GetPane(ePane));
            ASSERT_NE(pPane, nullptr);
            const QString strText = m_pBar->GetPaneText(ePane);
            if (std::string(GetParam()) == "English") {
                EXPECT_EQ(strText, QString(c.pText).arg(strDevice.c_str()));
                EXPECT_EQ(pPane->toolTip(), QString(c.pTip).arg(strDevice.c_str()));
            }
            EXPECT_FALSE(pPane->IsCut());
            EXPECT_EQ(pPane->text(), strText);
            EXPECT_GE(pPane->contentsRect().width() - 2 * pPane->margin(),
                      pPane->fontMetrics().horizontalAdvance(strText));

            // Narrow: shortened, and whole in the tooltip.
            m_pBar->resize(300, 30);
            QCoreApplication::processEvents();
            const QString strTip = pPane->toolTip();
            EXPECT_TRUE(pPane->IsCut());
            EXPECT_NE(pPane->text(), strText);
            EXPECT_EQ(m_pBar->GetPaneText(ePane), strText);
            if (std::string(GetParam()) == "English") {
                EXPECT_EQ(strTip, std::string(c.pTip).empty()
                                      ? strText
                                      : strText + "\n\n" + QString(c.pTip).arg(strDevice.c_str()));
            }
            EXPECT_TRUE(strTip.startsWith(strText)) << strTip.toStdString();
        }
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
    auto expectInOrder = [&](std::span<const EStatusPane> panes) {
        for (size_t i = 1; i < panes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_LT(m_pBar->GetPane(panes[i - 1])->geometry().right(),
                      m_pBar->GetPane(panes[i])->geometry().left());
        }
    };
    expectInOrder(order);
    EXPECT_EQ(m_pBar->GetPane(EStatusPane::Message), nullptr);
    // The count of records the view is behind stands between the message
    // area and the ports, and only while there is one.
    EXPECT_FALSE(m_pBar->GetPane(EStatusPane::ViewBehind)->isVisible());
    m_pBar->ShowViewBehind(2394);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_pBar->GetPane(EStatusPane::ViewBehind)->isVisible());
    const EStatusPane behind[] = {EStatusPane::SelectionSpan, EStatusPane::ViewBehind,
                                  EStatusPane::FirstPort};
    expectInOrder(behind);
    m_pBar->ShowViewBehind(0);
    EXPECT_FALSE(m_pBar->GetPane(EStatusPane::ViewBehind)->isVisible());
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
