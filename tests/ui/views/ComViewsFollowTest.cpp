// Reading while records arrive, in both views alone: a view follows the
// newest record only while the user leaves it at its end; scrolled away or
// with a selection it stays on what the user reads, also when the oldest
// rows or text go; the follow button, End and Ctrl+End bring it back.
#include "tests/support/AppTestSupport.h"

#include "render/TimeFormat.h"
#include "render/ValueFormat.h"
#include "ui/views/CViewFollower.h"
#include "ui/views/ComEditView.h"
#include "ui/views/ComListModel.h"
#include "ui/views/ComListView.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Records with unique buffer positions, alternating between the two ports.
std::vector<ComRecord> MakeRecords(int nFirst, int nCount) {
    std::vector<ComRecord> records;
    for (int i = nFirst; i < nFirst + nCount; ++i) {
        ComRecord record;
        record.index = i;
        record.port = static_cast<uint8_t>(1 + i % 2);
        record.value = static_cast<int16_t>(i % 256);
        record.displayMode = DISPLAY_HEX;
        record.timeBase = TIME_BASE_ABSOLUTE;
        record.firstPort = 1;
        record.secondPort = 2;
        records.push_back(record);
    }
    return records;
}

const QStringList kHeaders = {"No.", "Since start", "Interval", "Port", "Value", "ASCII", "Base"};

template <typename View> std::unique_ptr<View> MakeView();
template <> std::unique_ptr<ComListView> MakeView() {
    return std::make_unique<ComListView>(kHeaders);
}
template <> std::unique_ptr<ComEditView> MakeView() {
    return std::make_unique<ComEditView>();
}

// The buffer position of the record at the top of the view: the first row
// in full sight, or the first record drawn in the text line at the top. (At
// the very end the table aligns its last row with the bottom and cuts the
// top row; a row more shifts that by the cut part.)
int TopRecord(ComListView& view) {
    int nRow = view.rowAt(0);
    if (view.rowViewportPosition(nRow) < 0)
        ++nRow;
    return view.GetModel()->GetRecord(nRow).index;
}
int TopRecord(ComEditView& view) {
    const int64_t nTop = view.cursorForPosition(QPoint(0, 0)).block().position();
    const ComEditText& text = view.GetText();
    const auto records = text.GetRecords();
    for (size_t i = 0; i < records.size(); ++i)
        if (text.GetWidgetPosition(i) >= nTop)
            return records[i].index;
    return -1;
}

// The buffer positions of the selected records.
std::vector<int> SelectedRecords(CCaptureView& view) {
    std::vector<int> indexes;
    const auto records = view.GetViewRecords();
    for (const int i : view.GetSelectedRecords())
        indexes.push_back(records[static_cast<size_t>(i)].index);
    return indexes;
}

bool AtEnd(const QAbstractScrollArea& view) {
    const QScrollBar* pBar = view.verticalScrollBar();
    return pBar->maximum() > 0 && pBar->value() == pBar->maximum();
}

void Key(QWidget& view, int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, nKey, modifiers);
    QApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, modifiers);
    QApplication::sendEvent(&view, &release);
}

// How the user leaves the end.
struct CWayAway {
    const char* szName;
    std::function<void(QAbstractScrollArea&)> go;
};
const CWayAway kWaysAway[] = {
    {"Ctrl+Home", [](QAbstractScrollArea& view) { Key(view, Qt::Key_Home, Qt::ControlModifier); }},
    {"PageUp", [](QAbstractScrollArea& view) { Key(view, Qt::Key_PageUp); }},
    {"Up", [](QAbstractScrollArea& view) { Key(view, Qt::Key_Up); }},
    {"wheel",
     [](QAbstractScrollArea& view) {
         QWidget* pViewport = view.viewport();
         const QPointF at(pViewport->width() / 2.0, pViewport->height() / 2.0);
         QWheelEvent wheel(at, pViewport->mapToGlobal(at), QPoint(), QPoint(0, 360), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(pViewport, &wheel);
     }},
    {"scroll bar drag",
     [](QAbstractScrollArea& view) {
         QScrollBar* pBar = view.verticalScrollBar();
         pBar->setSliderDown(true);
         pBar->setSliderPosition(pBar->maximum() / 2);
         pBar->setSliderDown(false);
     }},
};

// How the user comes back.
struct CWayBack {
    const char* szName;
    std::function<void(QAbstractScrollArea&, CViewFollower&)> go;
};
const CWayBack kWaysBack[] = {
    {"button",
     [](QAbstractScrollArea&, CViewFollower& follower) { follower.GetButton()->click(); }},
    {"End", [](QAbstractScrollArea& view, CViewFollower&) { Key(view, Qt::Key_End); }},
    {"Ctrl+End", [](QAbstractScrollArea& view,
                    CViewFollower&) { Key(view, Qt::Key_End, Qt::ControlModifier); }},
};

template <typename View> class FollowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        SetCounterFrequency(1000000000);
        m_nNext = 0;
        m_pView = MakeView<View>();
        m_pView->resize(600, 300);
        m_pView->GetFollower().SetTexts("Follow", "Follow the newest records again (End)");
        m_pView->show();
        QCoreApplication::processEvents();
    }

    // As the main frame hands records over: a chunk, then its display.
    void Feed(int nCount, int nChunk = 2048) {
        for (int nDone = 0; nDone < nCount; nDone += nChunk) {
            const int nTake = std::min(nChunk, nCount - nDone);
            const std::vector<ComRecord> records = MakeRecords(m_nNext, nTake);
            m_nNext += nTake;
            m_pView->AppendRecords(records.data(), nTake);
            m_pView->ShowNewest();
        }
        QCoreApplication::processEvents();
    }
    // The newest record is in sight.
    bool ShowsNewest() {
        QCoreApplication::processEvents();
        const auto records = m_pView->GetViewRecords();
        return AtEnd(*m_pView) && !records.empty() && records.back().index == m_nNext - 1;
    }
    CViewFollower& Follower() { return m_pView->GetFollower(); }

    std::unique_ptr<View> m_pView;
    int m_nNext = 0;
};

using ViewTypes = ::testing::Types<ComListView, ComEditView>;
TYPED_TEST_SUITE(FollowTest, ViewTypes);

TYPED_TEST(FollowTest, ScrolledAwayStaysWhileRecordsArriveUntilResumed) {
    for (const CWayAway& away : kWaysAway) {
        for (const CWayBack& back : kWaysBack) {
            SCOPED_TRACE(std::string(away.szName) + ", back by " + back.szName);
            this->SetUp();
            this->Feed(600);
            ASSERT_TRUE(this->Follower().IsFollowing());
            ASSERT_TRUE(this->ShowsNewest());
            EXPECT_FALSE(this->Follower().GetButton()->isVisible());

            away.go(*this->m_pView);
            QCoreApplication::processEvents();
            EXPECT_FALSE(this->Follower().IsFollowing());
            EXPECT_TRUE(this->Follower().GetButton()->isVisible());
            const int nTop = TopRecord(*this->m_pView);
            this->Feed(300, 7);
            EXPECT_EQ(TopRecord(*this->m_pView), nTop);
            EXPECT_FALSE(this->ShowsNewest());

            back.go(*this->m_pView, this->Follower());
            EXPECT_TRUE(this->Follower().IsFollowing());
            EXPECT_TRUE(this->ShowsNewest());
            EXPECT_FALSE(this->Follower().GetButton()->isVisible());
            this->Feed(200, 7);
            EXPECT_TRUE(this->ShowsNewest());
        }
    }
}

TYPED_TEST(FollowTest, ScrollingBackToTheEndFollowsAgain) {
    this->Feed(600);
    QScrollBar* pBar = this->m_pView->verticalScrollBar();
    pBar->setValue(pBar->maximum() - 3);
    EXPECT_FALSE(this->Follower().IsFollowing());
    pBar->setValue(pBar->maximum());
    EXPECT_TRUE(this->Follower().IsFollowing());
    this->Feed(100, 7);
    EXPECT_TRUE(this->ShowsNewest());
}

// A selection made by the user or by a search stays on its records while
// records arrive; the view stays where the selection is.
TYPED_TEST(FollowTest, SelectionStaysOnItsRecordsWhileRecordsArrive) {
    this->Feed(600);
    this->m_pView->SelectRecords({550, 551});
    EXPECT_FALSE(this->Follower().IsFollowing());
    const int nTop = TopRecord(*this->m_pView);
    this->Feed(300, 7);
    EXPECT_EQ(SelectedRecords(*this->m_pView), (std::vector<int>{550, 551}));
    EXPECT_EQ(TopRecord(*this->m_pView), nTop);

    // Following again keeps the selection, out of sight.
    this->m_pView->ScrollToEnd();
    this->Feed(100, 7);
    EXPECT_TRUE(this->ShowsNewest());
    EXPECT_EQ(SelectedRecords(*this->m_pView), (std::vector<int>{550, 551}));
}

// The oldest rows or text go while the user reads further down: the view
// stays on the same records, and so does the selection.
TYPED_TEST(FollowTest, ReadingPlaceSurvivesTheOldestRecordsGoing) {
    // Up to just under the bound of the table, or the text's limit.
    const bool bList = std::is_same_v<TypeParam, ComListView>;
    this->Feed(bList ? ComListModel::kMaxRows : 7000);
    const int nFirstBefore = this->m_pView->GetViewRecords().front().index;
    const int nRead = this->m_nNext - 1000;
    const auto positions = this->m_pView->GetViewRecords();
    std::vector<int> select;
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i].index == nRead || positions[i].index == nRead + 1)
            select.push_back(static_cast<int>(i));
    this->m_pView->SelectRecords(select);
    QCoreApplication::processEvents();
    const int nTop = TopRecord(*this->m_pView);
    ASSERT_LT(nTop, nRead + 2);

    this->Feed(bList ? 1 : 2000, 7);
    ASSERT_GT(this->m_pView->GetViewRecords().front().index, nFirstBefore);
    EXPECT_EQ(TopRecord(*this->m_pView), nTop);
    EXPECT_EQ(SelectedRecords(*this->m_pView), (std::vector<int>{nRead, nRead + 1}));
}

// The button is there for the keyboard and for screen readers: Tab from
// the view reaches it, and it is a button named by its label.
TYPED_TEST(FollowTest, ButtonIsReachedByTabAndNamedOnTheAccessibilityBus) {
    this->Feed(600);
    Key(*this->m_pView, Qt::Key_Home, Qt::ControlModifier);
    QToolButton* pButton = this->Follower().GetButton();
    ASSERT_TRUE(pButton->isVisible());
    // Over the view's lower right corner, inside the text or the rows.
    const QRect room = this->m_pView->viewport()->geometry();
    EXPECT_TRUE(room.contains(pButton->geometry())) << pButton->x() << "," << pButton->y();
    EXPECT_GT(pButton->x(), room.center().x());
    EXPECT_GT(pButton->y(), room.center().y());

    QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(pButton);
    ASSERT_NE(pAccessible, nullptr);
    EXPECT_EQ(pAccessible->role(), QAccessible::Button);
    EXPECT_EQ(pAccessible->text(QAccessible::Name), "Follow");
    EXPECT_EQ(pAccessible->text(QAccessible::Description), "Follow the newest records again (End)");

    this->m_pView->activateWindow();
    this->m_pView->setFocus();
    Key(*this->m_pView, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), pButton);
    Key(*pButton, Qt::Key_Space);
    EXPECT_TRUE(this->Follower().IsFollowing());
    EXPECT_TRUE(this->ShowsNewest());
    EXPECT_EQ(QApplication::focusWidget(), this->m_pView.get());
}

// A selection in the text made by the mouse or the keyboard: its characters
// stay selected when the block they are in grows or closes, also in the
// block's second line, which moves as the first line grows.
TEST(EditFollowTest, TextSelectionKeepsItsCharactersWhileTheBlockGrows) {
    TestApplication();
    SetCounterFrequency(1000000000);
    ComEditView view;
    view.resize(600, 300);
    view.show();
    QCoreApplication::processEvents();
    int nNext = 0;
    const auto feed = [&](int nCount) {
        for (int i = 0; i < nCount; ++i) {
            const std::vector<ComRecord> records = MakeRecords(nNext++, 1);
            view.AppendRecords(records.data(), 1);
            view.ShowNewest();
        }
    };
    feed(200);
    // Start and end of the unfinished block's second line.
    const QTextBlock line2 = view.document()->lastBlock();
    ASSERT_TRUE(line2.text().startsWith("Com 2: ")) << line2.text().toStdString();
    const QTextBlock line1 = line2.previous();
    struct {
        const char* szName;
        int nAnchor;
        int nPosition;
    } const cases[] = {
        {"second line", line2.position() + 7, line2.position() + 12},
        {"across both lines", line1.position() + 9, line2.position() + 4},
        {"backwards", line2.position() + 13, line1.position() + 8},
        {"in history", line1.position() - 40, line1.position() - 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        QTextCursor cursor(view.document());
        cursor.setPosition(c.nAnchor);
        cursor.setPosition(c.nPosition, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        const QString strSelected = view.textCursor().selectedText();
        const std::vector<int> records = SelectedRecords(view);
        ASSERT_FALSE(records.empty());
        EXPECT_FALSE(view.GetFollower().IsFollowing());
        // Enough to close the block and start a few more.
        feed(80);
        EXPECT_EQ(view.textCursor().selectedText(), strSelected);
        EXPECT_EQ(SelectedRecords(view), records);
        view.ScrollToEnd();
    }
}

} // namespace
