// Line events, the find bar and the time between two selected records, in
// the whole main window and in both layouts: the table ("Vertikal") and the
// text ("Horizontal").
#include "tests/support/AppTestSupport.h"

#include "platform/Win1252.h"
#include "records/ValueCodes.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"
#include "ui/views/CFindBar.h"
#include "ui/views/ComEditView.h"
#include "ui/views/ComListModel.h"
#include "ui/views/ComListView.h"
#include "ui/views/ViewText.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One record to take in: its port, its value and its raw time in ticks
// (nanoseconds: the capture's counter runs at 1 GHz).
struct CFeed {
    int nPort;
    int nValue;
    int64_t llTime;
};

class ViewSearchTest : public ::testing::TestWithParam<const char*> {
  protected:
    bool Horizontal() const { return std::string(GetParam()) == "Horizontal"; }

    // Stopped, in the layout of the parameter; records show once the line
    // has been quiet for a millisecond.
    void Start(const std::string& strMore = "") {
        m_dir.WriteFile("VOMAR.INI",
                        TestSettings("/nonexistent/a", "/nonexistent/b",
                                     "Sprache=English\nStop-Modus=1\nDatenanzeige=0\n"
                                     "Anzeige nach Millisekunden=1\n"
                                     "Anzeige nach empfangenen Zeichen=0\nDarstellung=" +
                                         std::string(GetParam())) +
                            strMore);
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
        ASSERT_TRUE(PumpUntil([this] { return Frame().isVisible(); }));
    }
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    CCaptureView& View() {
        if (Horizontal())
            return *Frame().GetEditView();
        return *Frame().GetListView();
    }
    QWidget& ViewWidget() {
        if (Horizontal())
            return *Frame().GetEditView();
        return *Frame().GetListView();
    }
    QString ModuleText(int nId) {
        return QString::fromStdString(Win1252ToUtf8(m_pApp->m_languageModule.LoadString(nId)));
    }
    void Command(int nId) {
        QAction* pAction = Frame().FindCommand(nId);
        ASSERT_NE(pAction, nullptr) << nId;
        ASSERT_TRUE(pAction->isEnabled()) << nId;
        pAction->trigger();
    }

    // Takes the records in and waits until the view shows them all.
    void Feed(const std::vector<CFeed>& records) {
        const size_t nBefore = View().GetViewRecords().size();
        for (const CFeed& feed : records)
            Frame().OnReceivedChar(
                ReceivedChar{static_cast<uint8_t>(feed.nPort), feed.nValue, feed.llTime});
        ASSERT_TRUE(PumpUntil([&] {
            return View().GetViewRecords().size() == nBefore + records.size();
        })) << View().GetViewRecords().size();
    }
    // Bytes of one port, each 1 ms after the last.
    static std::vector<CFeed> Bytes(int nPort, const std::string& strBytes, int64_t llFrom = 0) {
        std::vector<CFeed> records;
        for (const char c : strBytes)
            records.push_back(CFeed{nPort, static_cast<uint8_t>(c), llFrom += 1'000'000});
        return records;
    }

    // What is selected: port and value of each record.
    std::string Selected() {
        std::string strText;
        const auto records = View().GetViewRecords();
        for (const int i : View().GetSelectedRecords()) {
            const ComRecord& record = records[static_cast<size_t>(i)];
            char szItem[16];
            std::snprintf(szItem, sizeof szItem, "%s%d:%d", strText.empty() ? "" : " ", record.port,
                          record.value);
            strText += szItem;
        }
        return strText;
    }

    // Types into a field of the find bar as the user does, so it mirrors.
    void Type(QLineEdit* pEdit, const QString& strText) {
        pEdit->setFocus();
        pEdit->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(pEdit, &erase);
        for (const QChar c : strText) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(pEdit, &key);
        }
    }
    void Find(const QString& strHex, int nPortIndex = 0) {
        Command(ID_FIND);
        CFindBar* pBar = Frame().GetFindBar();
        Type(pBar->GetHexField(), strHex);
        pBar->GetPortChoice()->setCurrentIndex(nPortIndex);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(pBar->GetHexField(), &enter);
    }
    QString FindResult() { return Frame().GetFindBar()->GetResultLabel()->text(); }

    CTestApplication m_application;
    CScratchDir m_dir;
    CModalCloser m_closer;
    std::unique_ptr<CVomarApp> m_pApp;
};

// Pixels of the view drawn in the line events' colour, or near it.
int WarningPixels(QWidget& widget, const QColor& warning) {
    const QImage image = widget.grab().toImage();
    int nPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - warning.red()) < 40 && pixel.green() < 60 &&
                pixel.blue() < 60)
                ++nPixels;
        }
    return nPixels;
}

TEST_P(ViewSearchTest, LineEventsAreDrawnInTheWarningColourAndCounted) {
    Start();
    Feed({{1, 'A', 1'000'000}, {2, 'B', 2'000'000}, {1, 'C', 3'000'000}});
    // The colour the view draws line events in, for its own background.
    const QColor warning = Horizontal() ? Frame().GetEditView()->GetLineEventColor()
                                        : Frame().GetListView()->GetModel()->GetLineEventColor();
    EXPECT_GE(ContrastRatio(warning, ViewWidget().palette().color(QPalette::Base)),
              kLineEventContrast);
    EXPECT_EQ(WarningPixels(ViewWidget(), warning), 0);
    Feed({{1, VALUE_FRAMING, 4'000'000},
          {2, VALUE_BREAK, 5'000'000},
          {1, VALUE_PARITY, 6'000'000},
          {1, VALUE_OVERRUN, 7'000'000},
          {1, 'D', 8'000'000}});
    // The overrun's message box was closed; the record stays.
    EXPECT_GT(WarningPixels(ViewWidget(), warning), 20);

    if (Horizontal()) {
        // Exactly the events' renderings are coloured: "!Frm!" yes, "41 " not.
        const QTextDocument* pDocument = Frame().GetEditView()->document();
        const QString strText = pDocument->toPlainText();
        auto colourAt = [&](const QString& strWhat) {
            const int nAt = strText.indexOf(strWhat);
            EXPECT_GE(nAt, 0) << strWhat.toStdString();
            QTextCursor cursor(const_cast<QTextDocument*>(pDocument));
            cursor.setPosition(nAt + 1);
            return cursor.charFormat().foreground().color();
        };
        EXPECT_EQ(colourAt("!Frm!"), warning);
        EXPECT_EQ(colourAt("<BRK>"), warning);
        EXPECT_EQ(colourAt("!CBO!"), warning);
        EXPECT_NE(colourAt("41 "), warning);
        EXPECT_NE(colourAt("44 "), warning);
    }

    // The ports are closed (capture stopped); the panes count all the same.
    Frame().UpdateStatusBar();
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::FirstPort), "COM1 not open: 3 errors");
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::SecondPort), "COM2 not open: 1 errors");
    // A new capture counts from zero.
    Command(ID_CAPTURE_CLEAR);
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::FirstPort), "COM1 not open: 0 errors");
}

TEST_P(ViewSearchTest, NextAndPreviousLineEventGoRoundAndSayWhenThereIsNone) {
    Start();
    Feed(Bytes(1, "ABC"));
    Command(ID_NEXT_LINE_EVENT);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Message), ModuleText(IDS_NO_LINE_EVENT));

    Feed({{2, VALUE_FRAMING, 10'000'000},
          {1, 'D', 11'000'000},
          {1, VALUE_BREAK, 12'000'000},
          {2, 'E', 13'000'000}});
    Command(ID_NEXT_LINE_EVENT);
    EXPECT_EQ(Selected(), "2:9010");
    Command(ID_NEXT_LINE_EVENT);
    EXPECT_EQ(Selected(), "1:1001");
    // No further event: round to the first, and the status bar says so.
    Command(ID_NEXT_LINE_EVENT);
    EXPECT_EQ(Selected(), "2:9010");
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::Message), ModuleText(IDS_FIND_WRAPPED));
    Command(ID_PREV_LINE_EVENT);
    EXPECT_EQ(Selected(), "1:1001");
    Command(ID_PREV_LINE_EVENT);
    EXPECT_EQ(Selected(), "2:9010");
}

TEST_P(ViewSearchTest, FindsOnePortsRunInBothFormsAndNeverAcrossPorts) {
    Start();
    // "AB" on port 1 with port 2's traffic in between, "CD" only made of
    // both ports, "AB" once more on port 2.
    Feed({{1, 'A', 1'000'000},
          {2, 'x', 2'000'000},
          {2, 'y', 3'000'000},
          {1, 'B', 4'000'000},
          {1, 'C', 5'000'000},
          {2, 'D', 6'000'000},
          {2, 'A', 7'000'000},
          {2, 'B', 8'000'000}});

    Find("4142");
    EXPECT_EQ(Selected(), "1:65 1:66");
    EXPECT_EQ(FindResult(), "");
    // Enter again: the next run, on the other port.
    Command(ID_FIND_NEXT);
    EXPECT_EQ(Selected(), "2:65 2:66");
    Command(ID_FIND_PREV);
    EXPECT_EQ(Selected(), "1:65 1:66");

    // The port choice: COM2 skips port 1's run.
    Find("4142", 2);
    EXPECT_EQ(Selected(), "2:65 2:66");
    Command(ID_FIND_NEXT);
    EXPECT_EQ(Selected(), "2:65 2:66");
    EXPECT_EQ(FindResult(), ModuleText(IDS_FIND_WRAPPED));

    // Bytes of two ports are no match, and the bar says so.
    Find("4344");
    EXPECT_EQ(FindResult(), ModuleText(IDS_FIND_NOT_FOUND));
    EXPECT_EQ(Selected(), "2:65 2:66");

    // The character form, typed, fills the hex field and finds the same.
    CFindBar* pBar = Frame().GetFindBar();
    pBar->GetPortChoice()->setCurrentIndex(0);
    Type(pBar->GetCharsField(), "AB");
    EXPECT_EQ(pBar->GetHexField()->text(), "4142");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(pBar->GetCharsField(), &enter);
    EXPECT_EQ(Selected(), "1:65 1:66");
    // A hex form with blanks and lower case is read as the trigger's is,
    // and a control character shows as its escape.
    Type(pBar->GetHexField(), "0d");
    EXPECT_EQ(pBar->GetCharsField()->text(), "\\r");
    Command(ID_FIND_NEXT);
    EXPECT_EQ(FindResult(), ModuleText(IDS_FIND_NOT_FOUND));

    // The close button takes the bar and its strip away; Find brings both.
    for (QToolButton* pButton : pBar->findChildren<QToolButton*>())
        if (pButton->defaultAction() == nullptr)
            pButton->click();
    EXPECT_FALSE(pBar->parentWidget()->isVisible());
    Command(ID_FIND);
    EXPECT_TRUE(pBar->parentWidget()->isVisible());
    EXPECT_TRUE(pBar->isVisible());
}

TEST_P(ViewSearchTest, FindsARunAcrossABufferSwap) {
    Start("[PufferParameter]\nMaxPuffer=4\n");
    // Buffer one ends in "XY" of port 1, buffer two begins with "Z".
    Feed({{1, 'a', 1'000'000}, {2, 'b', 2'000'000}, {1, 'X', 3'000'000}, {1, 'Y', 4'000'000}});
    Feed({{2, 'c', 5'000'000}, {1, 'Z', 6'000'000}});
    Find("58595A");
    EXPECT_EQ(Selected(), "1:88 1:89 1:90");
    const auto records = View().GetViewRecords();
    const std::vector<int> selected = View().GetSelectedRecords();
    ASSERT_EQ(selected.size(), 3U);
    EXPECT_EQ(records[static_cast<size_t>(selected[1])].index, 3); // last of buffer one
    EXPECT_EQ(records[static_cast<size_t>(selected[2])].index, 1); // second of buffer two
}

// The character field means what it shows: digits are digits, C escapes
// stand for the bytes a keyboard does not give, and what is not a byte
// sequence is said in the bar and found nowhere. Ctrl+F puts the keyboard
// there.
TEST_P(ViewSearchTest, FindBarCharactersArePlainWithCEscapes) {
    Start();
    Feed(Bytes(1, std::string("xAB12\r\n\x00\\y", 10)));
    Command(ID_FIND);
    CFindBar* pBar = Frame().GetFindBar();
    EXPECT_EQ(Frame().focusWidget(), pBar->GetCharsField());
    EXPECT_EQ(pBar->GetCharsField()->toolTip(), ModuleText(IDS_FIND_CHARS_TIP));
    const struct {
        const char* pszTyped;
        const char* pszHex;
        const char* pszSelected; // empty: nothing to find
        int nResult;             // the bar's text afterwards; 0: none
    } cases[] = {
        {"AB12", "41423132", "1:65 1:66 1:49 1:50", 0},
        {"2\\r\\n", "320D0A", "1:50 1:13 1:10", 0},
        {"\\n\\0\\\\", "0A005C", "1:10 1:0 1:92", 0},
        {"\\x5c\\x79", "5C79", "1:92 1:121", 0},
        {"12\\q", "", "", IDS_FIND_BAD_ESCAPE},
        {"A\xCE\xA9", "", "", IDS_FIND_NO_BYTE}, // an omega
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        View().SelectRecords({0});
        Type(pBar->GetCharsField(), QString::fromUtf8(c.pszTyped));
        EXPECT_EQ(pBar->GetHexField()->text(), c.pszHex);
        EXPECT_EQ(FindResult(), c.nResult ? ModuleText(c.nResult) : QString());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(pBar->GetCharsField(), &enter);
        EXPECT_EQ(Selected(), *c.pszSelected ? c.pszSelected : "1:120");
    }
    // Bytes typed as hex show as characters and escapes.
    Type(pBar->GetHexField(), "41 0d 0A 00 5c e4 7f");
    EXPECT_EQ(pBar->GetCharsField()->text(), QString::fromUtf8("A\\r\\n\\0\\\\\xC3\xA4\\x7F"));
}

// Find Next brings the match to the middle of the view, with what came
// before and after it in sight, wherever the view stood.
TEST_P(ViewSearchTest, FindNextBringsTheMatchToTheMiddleOfTheView) {
    Start();
    const int nRecords = Horizontal() ? 4000 : 400;
    std::string strBytes(static_cast<size_t>(nRecords), 'x');
    strBytes.replace(static_cast<size_t>(nRecords / 2), 2, "AB");
    Feed(Bytes(1, strBytes));
    // The bar under the view takes its room before anything is found, as
    // it has when the user types into it.
    Command(ID_FIND);
    QCoreApplication::processEvents();
    auto& area = dynamic_cast<QAbstractScrollArea&>(ViewWidget());
    ASSERT_GT(area.verticalScrollBar()->maximum(), 0) << "the view must scroll";
    const int nMiddle = area.viewport()->height() / 2;
    for (const bool bFromTop : {true, false}) {
        SCOPED_TRACE(bFromTop ? "from the top" : "from the end");
        area.verticalScrollBar()->setValue(bFromTop ? 0 : area.verticalScrollBar()->maximum());
        View().SelectRecords({});
        Find("4142");
        ASSERT_EQ(Selected(), "1:65 1:66");
        QCoreApplication::processEvents();
        int nAt = 0;
        int nTolerance = 0;
        if (Horizontal()) {
            const ComEditView& view = *Frame().GetEditView();
            nAt = view.cursorRect().center().y();
            nTolerance = 3 * view.fontMetrics().lineSpacing();
        } else {
            const ComListView& view = *Frame().GetListView();
            const QRect row =
                view.visualRect(view.model()->index(View().GetSelectedRecords().front(), 0));
            nAt = row.center().y();
            // The table scrolls by whole rows, and rounds them its own way.
            nTolerance = 2 * row.height();
        }
        EXPECT_NEAR(nAt, nMiddle, nTolerance) << "viewport height " << 2 * nMiddle;
    }
}

// Selects the records at two positions of the view as the user does: a
// click and a Ctrl+click in the table, a drag over the text.
void SelectTwo(CMainFrame& frame, bool bHorizontal, int nFirst, int nLast) {
    if (bHorizontal) {
        // From the rendering that stands first in the text to the end of
        // the other, which may lie in the line above.
        ComEditView& view = *frame.GetEditView();
        const auto& text = view.GetText();
        int nBegin = INT32_MAX;
        int nEnd = 0;
        for (const int i : {nFirst, nLast}) {
            const auto nAt = static_cast<int>(text.GetWidgetPosition(static_cast<size_t>(i)));
            nBegin = std::min(nBegin, nAt);
            nEnd = std::max(nEnd, nAt + text.GetRenderLength(static_cast<size_t>(i)));
        }
        QTextCursor cursor(view.document());
        cursor.setPosition(nBegin);
        cursor.setPosition(nEnd, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        return;
    }
    ComListView& view = *frame.GetListView();
    for (const auto& [nRow, modifiers] :
         {std::pair{nFirst, Qt::KeyboardModifiers(Qt::NoModifier)},
          std::pair{nLast, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        view.scrollTo(view.model()->index(nRow, 0));
        const QPoint at = view.visualRect(view.model()->index(nRow, 1)).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, modifiers);
            QApplication::sendEvent(view.viewport(), &event);
        }
    }
}

TEST_P(ViewSearchTest, TwoSelectedRecordsShowTheTimeBetweenThemInTheTimeBase) {
    Start();
    // Port 1 asks at 1 ms; port 2 answers from 3.5 ms on.
    Feed({{1, 'Q', 1'000'000}, {2, 'a', 3'500'000}, {2, 'b', 4'000'000}, {1, 'R', 1'500'000'000}});
    struct {
        int nTimeBase;
        int nFirst;
        int nLast;
        const char* pszExpected;
    } const kCases[] = {
        {0, 0, 1, "Interval 2500 \xC2\xB5s, COM1 to COM2"},
        {2, 0, 2, "Interval 3 ms, COM1 to COM2"},
        {6, 1, 3, "Interval 0:00:01.496, COM2 to COM1"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nTimeBase);
        Frame().GetSettings().m_nTimeBase = c.nTimeBase;
        SelectTwo(Frame(), Horizontal(), c.nFirst, c.nLast);
        EXPECT_EQ(Frame().GetPaneText(EStatusPane::SelectionSpan).toStdString(), c.pszExpected);
    }
    // One record alone has no interval.
    View().SelectRecords({2});
    EXPECT_EQ(Frame().GetPaneText(EStatusPane::SelectionSpan), "");
}

// Edit > Select All and Copy act on the view: every record selected, then
// the selection on the clipboard as the view shows it.
TEST_P(ViewSearchTest, EditMenuSelectsEveryRecordAndCopiesTheSelectionAsShown) {
    Start();
    Feed({{1, 'A', 1'000'000}, {2, 'B', 2'000'000}, {1, 'C', 3'000'000}});
    Command(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(Selected(), "1:65 2:66 1:67");
    // The view's own text of its selection: the table's cells, or the text.
    auto shownSelection = [&] {
        if (Horizontal())
            return Frame().GetEditView()->textCursor().selection().toPlainText();
        const ComListModel& model = *Frame().GetListView()->GetModel();
        QString strRows;
        for (const int nRow : View().GetSelectedRecords()) {
            QStringList cells;
            for (int nColumn = 0; nColumn < ComListModel::kColumns; ++nColumn)
                cells << model.data(model.index(nRow, nColumn)).toString();
            strRows += cells.join('\t') + '\n';
        }
        return strRows;
    };
    QApplication::clipboard()->clear();
    Command(ID_EDIT_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), shownSelection());
    EXPECT_TRUE(QApplication::clipboard()->text().contains("43"))
        << QApplication::clipboard()->text().toStdString();

    View().SelectRecords({1});
    Command(ID_EDIT_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), shownSelection());
    EXPECT_TRUE(QApplication::clipboard()->text().contains("42"));
    EXPECT_FALSE(QApplication::clipboard()->text().contains("41"));
}

// A right click (or the menu key) on the view offers the main menu's own
// Copy, Find and Next Line Event.
TEST_P(ViewSearchTest, ContextMenuOffersCopyFindAndNextLineEvent) {
    Start();
    auto& area = dynamic_cast<QAbstractScrollArea&>(ViewWidget());
    const QList<QAction*> expected = {Frame().FindCommand(ID_EDIT_COPY),
                                      Frame().FindCommand(ID_FIND),
                                      Frame().FindCommand(ID_NEXT_LINE_EVENT)};
    ASSERT_FALSE(expected.contains(nullptr));
    for (const auto eReason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        SCOPED_TRACE(eReason);
        QList<QAction*> offered;
        QTimer::singleShot(0, &Frame(), [&] {
            if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                offered = pMenu->actions();
                pMenu->close();
            }
        });
        const QPoint at(20, 20);
        QWidget* pTarget = eReason == QContextMenuEvent::Mouse ? area.viewport() : &area;
        QContextMenuEvent event(eReason, at, pTarget->mapToGlobal(at));
        QApplication::sendEvent(pTarget, &event);
        EXPECT_EQ(offered, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ViewSearchTest, ::testing::Values("Horizontal", "Vertikal"));

} // namespace
