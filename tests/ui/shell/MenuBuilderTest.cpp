// The menu builder on a menu made here: radio items next to each other form
// one exclusive group, and a command's handler sees the check marks the
// program set, whatever Qt toggled when the user chose it.
#include "platform/CResourceModule.h"
#include "tests/support/BrandingTestSupport.h"
#include "ui/shell/CMenuBuilder.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

CMenuEntry Item(int nId, bool bCheckable = false, bool bRadio = false) {
    CMenuEntry entry;
    entry.m_nId = nId;
    entry.m_strText = "&Item " + std::to_string(nId);
    entry.m_bCheckable = bCheckable || bRadio;
    entry.m_bRadio = bRadio;
    return entry;
}

CMenuEntry Separator() {
    CMenuEntry entry;
    entry.m_eKind = CMenuEntry::Separator;
    return entry;
}

// Modes 1 to 3 and layouts 4 and 5 as radio items, 6 a check mark, 7 plain.
class MenuBuilderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CMenuEntry popup;
        popup.m_eKind = CMenuEntry::Popup;
        popup.m_strText = "&View";
        popup.m_children = {
            Item(1, false, true), Item(2, false, true), Item(3, false, true), Separator(),
            Item(4, false, true), Item(5, false, true), Item(6, true),        Item(7)};
        m_actions = CMenuBuilder::Build(
            {popup}, m_window.menuBar(), &m_window, [](int) { return true; },
            [this](int nId) {
                // What the handler finds, then what a handler does: it sets
                // the marks of its group.
                m_seen.push_back(Marks());
                if (m_bHandlerSets && nId <= 5) {
                    const int nFirst = nId <= 3 ? 1 : 4;
                    const int nLast = nId <= 3 ? 3 : 5;
                    for (int n = nFirst; n <= nLast; ++n)
                        CMenuBuilder::SetChecked(m_actions.at(n), n == nId);
                }
            });
    }
    // The checked commands, as a string of their ids.
    std::string Marks() const {
        std::string strMarks;
        for (const auto& [nId, pAction] : m_actions)
            if (pAction->isChecked())
                strMarks += std::to_string(nId);
        return strMarks;
    }

    QApplication& m_app = BrandingApp(); // before every widget
    QMainWindow m_window;
    std::map<int, QAction*> m_actions;
    std::vector<std::string> m_seen;
    bool m_bHandlerSets = true;
};

TEST_F(MenuBuilderTest, RadioItemsNextToEachOtherAreOneExclusiveGroup) {
    QActionGroup* pModes = m_actions.at(1)->actionGroup();
    QActionGroup* pLayouts = m_actions.at(4)->actionGroup();
    ASSERT_NE(pModes, nullptr);
    ASSERT_NE(pLayouts, nullptr);
    EXPECT_NE(pModes, pLayouts) << "a separator parts two groups";
    EXPECT_EQ(pModes->actions(),
              (QList<QAction*>{m_actions.at(1), m_actions.at(2), m_actions.at(3)}));
    EXPECT_EQ(pLayouts->actions(), (QList<QAction*>{m_actions.at(4), m_actions.at(5)}));
    // Exclusive groups are what menus draw with radio marks.
    EXPECT_EQ(pModes->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    EXPECT_EQ(pLayouts->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    EXPECT_EQ(m_actions.at(6)->actionGroup(), nullptr);
    EXPECT_TRUE(m_actions.at(6)->isCheckable());
    EXPECT_FALSE(m_actions.at(7)->isCheckable());

    // The program may check one of a group, or none: a stored mode that no
    // item stands for.
    CMenuBuilder::SetChecked(m_actions.at(2), true);
    CMenuBuilder::SetChecked(m_actions.at(5), true);
    EXPECT_EQ(Marks(), "25");
    CMenuBuilder::SetChecked(m_actions.at(1), true);
    CMenuBuilder::SetChecked(m_actions.at(2), false);
    EXPECT_EQ(Marks(), "15");
    CMenuBuilder::SetChecked(m_actions.at(1), false);
    EXPECT_EQ(Marks(), "5");
}

TEST_F(MenuBuilderTest, HandlersSeeTheProgramsMarksAndOnlyTheyChangeThem) {
    CMenuBuilder::SetChecked(m_actions.at(1), true);
    CMenuBuilder::SetChecked(m_actions.at(4), true);
    // Each choice: what the handler saw, what stands afterwards.
    const struct {
        int nChosen;
        bool bHandlerSets;
        const char* pszSeen;
        const char* pszAfter;
    } cases[] = {
        {3, true, "14", "34"},  // another item of a group
        {3, true, "34", "34"},  // the checked one again: it stays checked
        {5, false, "34", "34"}, // a handler that declines changes nothing
        {5, true, "34", "35"},
        {6, false, "35", "35"}, // a check mark of its own, left to its handler
        {7, true, "35", "35"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nChosen);
        m_bHandlerSets = c.bHandlerSets;
        m_seen.clear();
        m_actions.at(c.nChosen)->trigger();
        ASSERT_EQ(m_seen.size(), 1u);
        EXPECT_EQ(m_seen.front(), c.pszSeen);
        EXPECT_EQ(Marks(), c.pszAfter);
    }
}

} // namespace
