// The dialog layer on a form with one control of each kind: data exchange
// both ways, the prompts and focus of bad fields, radio groups, buttons and
// the up-down pair.
#include "platform/CResourceModule.h"
#include "res/ResourceIds.h"
#include "tests/ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/CDataExchange.h"
#include "ui/dialogs/CModuleDialog.h"
#include "ui/dialogs/CSpinPair.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Checks a dialog from two sides: what its controls show while it is open, and what its members
// hold once it has closed. DoModal blocks until the dialog ends, so a modal test queues its step
// with WhenModal first; the step reads and changes controls and then ends the dialog. Expectations
// about members come after DoModal, when data exchange has or has not written them. Tests of radio
// groups and the up-down pair call LoadTemplate instead and work on the controls without a modal
// loop.
constexpr int kForm = 900;
constexpr int kInt = 1100, kUInt = 1101, kText = 1102, kCheck = 1103;
// The buttons of a group have consecutive ids: group A uses 1110 to 1112, group B 1120 and 1121. A
// group's stored index is therefore the offset from its first id.
constexpr int kRadioA = 1110, kRadioB = 1120, kSpin = 1130, kCommand = 1140;

class CFixtureDlg : public CModuleDialog {
  public:
    explicit CFixtureDlg(const CResourceModule& module, int nTemplate = kForm)
        : CModuleDialog(module, nTemplate) {}
    // Order matters here. Each range check follows the exchange of its own number, and the text
    // and the radios come after both numbers, so a bad number stops the exchange before they are
    // written.
    void DoDataExchange(CDataExchange& dx) override {
        DDX_Text(dx, kInt, m_nInt);
        DDV_MinMaxInt(dx, m_nInt, -5, 50);
        DDX_Text(dx, kUInt, m_nUInt);
        DDV_MinMaxUInt(dx, m_nUInt, 8, 1000);
        DDX_Text(dx, kText, m_strText);
        DDX_Check(dx, kCheck, m_nCheck);
        DDX_Radio(dx, kRadioA, m_nRadioA);
        DDX_Radio(dx, kRadioB, m_nRadioB);
    }
    int m_nInt = -3;
    uint32_t m_nUInt = 42;
    std::string m_strText = "gr\xFC\xDF"; // "grüß" in Windows-1252
    int m_nCheck = 1;
    int m_nRadioA = 2;
    // An index of -1 means no choice: neither button of group B is checked when the form opens.
    int m_nRadioB = -1;
};

QLineEdit* Edit(const CModuleDialog& dlg, int nId) {
    return dlg.GetDlgItemAs<QLineEdit>(nId);
}

class ModuleDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DialogTestApp();
        // A fatal failure in SetUp skips the test body, so no test goes on with a module that did
        // not load.
        ASSERT_TRUE(m_module.Load(std::string(VOMAR_DIALOG_FIXTURE)));
    }
    CResourceModule m_module;
};

TEST_F(ModuleDialogTest, ShowsTheMembersAndStoresTheControlsOnOk) {
    CFixtureDlg dlg(m_module);
    std::string strShown;
    // These start as the opposite of what is expected, so the test also fails if the step never
    // runs.
    bool bA2 = false, bA0 = true, bAnyB = true;
    WhenModal([&] {
        strShown = Edit(dlg, kInt)->text().toStdString() + "|" +
                   Edit(dlg, kUInt)->text().toStdString() + "|" +
                   Edit(dlg, kText)->text().toStdString();
        bA2 = dlg.GetDlgItemAs<QRadioButton>(kRadioA + 2)->isChecked();
        bA0 = dlg.GetDlgItemAs<QRadioButton>(kRadioA)->isChecked();
        bAnyB = dlg.GetDlgItemAs<QRadioButton>(kRadioB)->isChecked() ||
                dlg.GetDlgItemAs<QRadioButton>(kRadioB + 1)->isChecked();
        EXPECT_TRUE(dlg.GetDlgItemAs<QCheckBox>(kCheck)->isChecked());
        // The blanks around the number are accepted, and -5 and 1000 are the lower and upper
        // limits themselves, so both limits count as in range.
        Edit(dlg, kInt)->setText(" -5 ");
        Edit(dlg, kUInt)->setText("1000");
        // The field holds Unicode, the member Windows-1252: the last two characters are to be
        // stored as the single bytes F6 and 80.
        Edit(dlg, kText)->setText(QString::fromUtf8("s\xC3\xB6\xE2\x82\xAC")); // "sö€"
        dlg.GetDlgItemAs<QCheckBox>(kCheck)->setChecked(false);
        // Group B is clicked before group A, so a click in A that cleared B would show up as a
        // wrong m_nRadioB.
        dlg.GetDlgItemAs<QRadioButton>(kRadioB + 1)->click();
        dlg.GetDlgItemAs<QRadioButton>(kRadioA + 1)->click();
        ClickButton(dlg.GetDlgItem(IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(strShown, "-3|42|gr\xC3\xBC\xC3\x9F");
    EXPECT_TRUE(bA2);
    EXPECT_FALSE(bA0);
    EXPECT_FALSE(bAnyB);
    EXPECT_EQ(dlg.m_nInt, -5);
    EXPECT_EQ(dlg.m_nUInt, 1000u);
    EXPECT_EQ(dlg.m_strText, "s\xF6\x80");
    EXPECT_EQ(dlg.m_nCheck, 0);
    EXPECT_EQ(dlg.m_nRadioA, 1) << "the label between the radios is not part of the count";
    EXPECT_EQ(dlg.m_nRadioB, 1);
}

struct BadField {
    int nId;
    const char* pszText;
    const char* pszPrompt;
};

class ModuleDialogBadField : public ModuleDialogTest,
                             public ::testing::WithParamInterface<BadField> {};

TEST_P(ModuleDialogBadField, PromptsFocusesTheFieldAndStaysOpen) {
    const BadField& bad = GetParam();
    CFixtureDlg dlg(m_module);
    std::unique_ptr<CMessageBoxCloser> pCloser;
    bool bStillOpen = false;
    QWidget* pFocus = nullptr;
    WhenModal([&] {
        Edit(dlg, kText)->setText("changed");
        Edit(dlg, bad.nId)->setText(bad.pszText);
        // The closer has to be polling before OK is clicked, because that click returns only after
        // the message box has been answered. Its timer runs inside the box's own event loop.
        pCloser = std::make_unique<CMessageBoxCloser>();
        ClickButton(dlg.GetDlgItem(IDOK));
        // By now the prompt is gone, so visibility and focus are those the failed OK left behind.
        // The dialog then has to be cancelled, or DoModal would not return.
        bStillOpen = dlg.isVisible();
        pFocus = dlg.focusWidget();
        ClickButton(dlg.GetDlgItem(IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(pCloser->Count(), 1);
    EXPECT_EQ(pCloser->Text(), bad.pszPrompt);
    EXPECT_TRUE(bStillOpen);
    EXPECT_EQ(pFocus, dlg.GetDlgItem(bad.nId));
    EXPECT_EQ(dlg.m_strText, "gr\xFC\xDF") << "nothing after the bad field is written";
    EXPECT_EQ(dlg.m_nRadioA, 2);
}

// The range cases lie one step outside the limits, such as 51 and -6 for -5 to 50. 2147483648 is
// one more than an int holds and 4294967296 one more than 32 unsigned bits hold, so these fail as
// numbers before any range is checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleDialogBadField,
    ::testing::Values(BadField{kInt, "abc", "Not a number."}, BadField{kInt, "", "Not a number."},
                      BadField{kInt, "2147483648", "Not a number."},
                      BadField{kInt, "51", "From -5 to 50."},
                      BadField{kInt, "-6", "From -5 to 50."},
                      BadField{kUInt, "7", "From 8 to 1000."},
                      BadField{kUInt, "1001", "From 8 to 1000."},
                      BadField{kUInt, "-1", "Not a whole number of 0 or more."},
                      BadField{kUInt, "4294967296", "Not a whole number of 0 or more."},
                      BadField{kUInt, "1 2", "Not a whole number of 0 or more."}));

TEST_F(ModuleDialogTest, CancelEscapeAndCloseWriteNothing) {
    // A fresh dialog in each round starts again from the members' initial values, so one way of
    // closing cannot hide what another wrote.
    for (int nWay = 0; nWay < 3; ++nWay) {
        CFixtureDlg dlg(m_module);
        WhenModal([&] {
            Edit(dlg, kInt)->setText("7");
            Edit(dlg, kText)->setText("other");
            if (nWay == 0)
                ClickButton(dlg.GetDlgItem(IDCANCEL));
            else if (nWay == 1)
                dlg.reject(); // what Escape does
            else
                dlg.close();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << nWay;
        EXPECT_EQ(dlg.m_nInt, -3);
        EXPECT_EQ(dlg.m_strText, "gr\xFC\xDF");
    }
}

TEST_F(ModuleDialogTest, GroupsAreExclusiveEachOnTheirOwn) {
    CFixtureDlg dlg(m_module);
    ASSERT_TRUE(dlg.LoadTemplate());
    EXPECT_EQ(dlg.GetRadioGroup(kRadioA).size(), 3u);
    // The group is counted from the given button onwards: starting at the second of three gives 2.
    EXPECT_EQ(dlg.GetRadioGroup(kRadioA + 1).size(), 2u) << "a group read from a later button";
    EXPECT_EQ(dlg.GetRadioGroup(kRadioB).size(), 2u);
    EXPECT_TRUE(dlg.GetRadioGroup(kInt).empty());
    dlg.CheckRadioGroup(kRadioA, 0);
    dlg.CheckRadioGroup(kRadioB, 1);
    dlg.GetDlgItemAs<QRadioButton>(kRadioA + 2)->click();
    EXPECT_FALSE(dlg.GetDlgItemAs<QRadioButton>(kRadioA)->isChecked());
    EXPECT_TRUE(dlg.GetDlgItemAs<QRadioButton>(kRadioB + 1)->isChecked());
    // An index of -1 clears even the checked button. Qt ignores a plain setChecked(false) on the
    // checked button of an exclusive group, so this needs its own handling.
    dlg.CheckRadioGroup(kRadioA, -1);
    for (QRadioButton* pRadio : dlg.GetRadioGroup(kRadioA))
        EXPECT_FALSE(pRadio->isChecked());
}

// Screen readers learn a control's kind from its accessible role: every
// radio of a form is a radio button to them, also while its group shows no
// choice, and a chosen radio stays chosen when clicked again.
TEST_F(ModuleDialogTest, RadiosAreRadioButtonsToScreenReaders) {
    CFixtureDlg dlg(m_module);
    ASSERT_TRUE(dlg.LoadTemplate());
    dlg.CheckRadioGroup(kRadioA, -1);
    dlg.CheckRadioGroup(kRadioB, -1);
    for (int nFirst : {kRadioA, kRadioB}) {
        // Without this check an empty group would pass, since the loop below would have nothing to
        // look at.
        ASSERT_FALSE(dlg.GetRadioGroup(nFirst).empty());
        for (QRadioButton* pRadio : dlg.GetRadioGroup(nFirst)) {
            QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(pRadio);
            ASSERT_NE(pAccessible, nullptr);
            EXPECT_EQ(pAccessible->role(), QAccessible::RadioButton) << nFirst;
            EXPECT_FALSE(pAccessible->state().checked) << nFirst;
        }
    }
    auto* pChosen = dlg.GetDlgItemAs<QRadioButton>(kRadioA + 1);
    pChosen->click();
    // A plain checkable button would toggle off at the second click; a radio must not.
    pChosen->click();
    EXPECT_TRUE(pChosen->isChecked());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(pChosen)->state().checked);
    EXPECT_FALSE(dlg.GetDlgItemAs<QRadioButton>(kRadioB)->isChecked()) << "the other group";
}

TEST_F(ModuleDialogTest, CommandsReachTheirHandlers) {
    CFixtureDlg dlg(m_module);
    int nCalls = 0;
    dlg.BindCommand(kCommand, [&] {
        ++nCalls;
        // This result is not the one OK gives, so getting it back shows that DoModal returns the
        // code passed to EndDialog.
        dlg.EndDialog(IDOK + 40);
    });
    WhenModal([&] { ClickButton(dlg.GetDlgItem(kCommand)); });
    EXPECT_EQ(dlg.DoModal(), IDOK + 40);
    EXPECT_EQ(nCalls, 1);
}

TEST_F(ModuleDialogTest, MissingFormShowsNothing) {
    CFixtureDlg dlg(m_module, 901);
    // No step is queued to close anything: the call must return -1 by itself because form 901
    // cannot be loaded.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.IsTemplateLoaded());
    EXPECT_EQ(dlg.GetDlgItem(kInt), nullptr);
}

TEST_F(ModuleDialogTest, SpinStepsWithinItsRangeWhileTheEditTakesMore) {
    CFixtureDlg dlg(m_module);
    ASSERT_TRUE(dlg.LoadTemplate());
    CSpinPair spin;
    ASSERT_TRUE(spin.Attach(dlg, kSpin));
    // This range belongs to the up-down pair alone. The -5 to 50 check on the same edit plays no
    // part, as no data exchange runs in this test.
    spin.SetRange(500, 5000);
    QLineEdit* pEdit = Edit(dlg, kInt);
    ASSERT_EQ(spin.GetBuddy(), pEdit);
    auto buttons = dlg.GetDlgItem(kSpin)->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 2);
    spin.SetPos(4999);
    // The first button steps up: 4999 becomes 5000, and the next click stays there because 5000 is
    // the limit.
    buttons[0]->click();
    EXPECT_EQ(pEdit->text(), "5000");
    buttons[0]->click();
    EXPECT_EQ(pEdit->text(), "5000");
    pEdit->setText("0");
    EXPECT_EQ(spin.GetPos(), 5000) << "an edit value outside the range is not a position";
    // The step down starts from the edit's 0, not from the last position, which would give 4999.
    // The result is brought into the range at its lower end, 500.
    buttons[1]->click();
    EXPECT_EQ(pEdit->text(), "500");
    buttons[0]->click();
    EXPECT_EQ(pEdit->text(), "501");
    spin.SetPos(100000);
    EXPECT_EQ(pEdit->text(), "5000");
    EXPECT_FALSE(spin.Attach(dlg, kInt)) << "an edit is no up-down control";
}

TEST(DialogNumbers, ParseLikeThePlatform) {
    int n = 0;
    EXPECT_TRUE(ParseDialogInt(" +12 ", n));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(ParseDialogInt("-2147483648", n));
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int constant.
    EXPECT_EQ(n, -2147483647 - 1);
    for (const char* pszBad : {"", " ", "-", "1x", "0x10", "1 2", "2147483648"})
        EXPECT_FALSE(ParseDialogInt(pszBad, n)) << pszBad;
    uint32_t u = 0;
    EXPECT_TRUE(ParseDialogUInt("4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    // A minus sign alone is no reason to refuse: -0 is 0, while -1 below has no unsigned value.
    EXPECT_TRUE(ParseDialogUInt("-0", u));
    EXPECT_EQ(u, 0u);
    for (const char* pszBad : {"", "-1", "4294967296", "12a"})
        EXPECT_FALSE(ParseDialogUInt(pszBad, u)) << pszBad;
}

} // namespace
