// The trigger dialog through its real form in both language modules: what
// it opens with, the mirroring of each sequence's two fields while keys are
// typed, the trigger interface, and what OK and Cancel leave in the
// settings.
#include "platform/CResourceModule.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "tests/ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/CTriggerDlg.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

std::string ModulePath(const std::string& strName) {
    const char* pDir = std::getenv("VOMAR_BIN_DIR");
    return std::string(pDir ? pDir : "") + "/" + strName + ".DLL";
}

class TriggerDlgTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        DialogTestApp();
        ASSERT_TRUE(m_module.Load(ModulePath(GetParam())));
        m_settings.m_strStartSeq = "41 42 0d";
        m_settings.m_strStopSeq = "0D0A";
        m_settings.m_bTriggerEnabled = 1;
        m_settings.m_nTriggerPort = 2;
    }

    // Runs the dialog; step works on it while it is up and ends it.
    int Run(const std::function<void(CTriggerDlg&)>& step) {
        CTriggerDlg dlg(m_module);
        dlg.m_pSettings = &m_settings;
        WhenModal([&] {
            step(dlg);
            if (dlg.isVisible())
                dlg.reject();
        });
        return dlg.DoModal();
    }

    static QLineEdit* Edit(CTriggerDlg& dlg, int nId) {
        auto* pEdit = dlg.GetDlgItemAs<QLineEdit>(nId);
        EXPECT_NE(pEdit, nullptr) << nId;
        return pEdit;
    }
    static QString Text(CTriggerDlg& dlg, int nId) { return Edit(dlg, nId)->text(); }
    static bool Checked(CTriggerDlg& dlg, int nId) {
        return dlg.GetDlgItemAs<QAbstractButton>(nId)->isChecked();
    }

    // Types the text as key presses at the field's caret.
    static void Type(CTriggerDlg& dlg, int nId, const QString& strText) {
        QLineEdit* pEdit = Edit(dlg, nId);
        for (const QChar c : strText) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(pEdit, &press);
        }
    }
    static void Key(CTriggerDlg& dlg, int nId, int nKey) {
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
        QApplication::sendEvent(Edit(dlg, nId), &press);
    }
    static void Clear(CTriggerDlg& dlg, int nId) {
        QLineEdit* pEdit = Edit(dlg, nId);
        pEdit->selectAll();
        Key(dlg, nId, Qt::Key_Delete);
    }

    void ExpectSettings(const std::string& strStart, const std::string& strStop, int nEnabled,
                        int nPort) const {
        EXPECT_EQ(m_settings.m_strStartSeq, strStart);
        EXPECT_EQ(m_settings.m_strStopSeq, strStop);
        EXPECT_EQ(m_settings.m_bTriggerEnabled, nEnabled);
        EXPECT_EQ(m_settings.m_nTriggerPort, nPort);
    }

    CResourceModule m_module;
    CSettings m_settings{""};
};

TEST_P(TriggerDlgTest, OpensWithTheNormalisedTextAndItsCharacters) {
    EXPECT_EQ(Run([](CTriggerDlg& dlg) {
                  EXPECT_EQ(Text(dlg, IDC_TRIGGER_START_HEX), "41420D");
                  EXPECT_EQ(Text(dlg, IDC_TRIGGER_START_CHARS), QString::fromUtf8("AB\u240D"));
                  EXPECT_EQ(Text(dlg, IDC_TRIGGER_STOP_HEX), "0D0A");
                  EXPECT_EQ(Text(dlg, IDC_TRIGGER_STOP_CHARS), QString::fromUtf8("\u240D\u240A"));
                  EXPECT_TRUE(Checked(dlg, IDC_TRIGGER_PORT_2));
                  EXPECT_FALSE(Checked(dlg, IDC_TRIGGER_PORT_1));
                  EXPECT_TRUE(Checked(dlg, IDC_TRIGGER_ENABLED));
                  EXPECT_NE(dlg.GetDlgItem(IDC_HELP_BUTTON), nullptr);
                  ClickButton(dlg.GetDlgItem(IDOK));
              }),
              IDOK);
    ExpectSettings("41420D", "0D0A", 1, 2);
}

TEST_P(TriggerDlgTest, EachFieldMirrorsItsPartnerOnlyWhenTyped) {
    m_settings.m_strStartSeq.clear();
    m_settings.m_strStopSeq.clear();
    Run([](CTriggerDlg& dlg) {
        // Characters to hex: digits stand for the values 0 to 9, and the
        // character field keeps what was typed.
        Type(dlg, IDC_TRIGGER_START_CHARS, "A1");
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_START_HEX), "4101");
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_START_CHARS), "A1");

        // Hex to characters: the odd digit stays and decodes to nothing.
        Type(dlg, IDC_TRIGGER_STOP_HEX, "414");
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_STOP_CHARS), "A");
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_STOP_HEX), "414");

        // The zero byte ends the character form; the hex text stays.
        Clear(dlg, IDC_TRIGGER_STOP_HEX);
        Type(dlg, IDC_TRIGGER_STOP_HEX, "410042");
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_STOP_CHARS), "A");
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_STOP_HEX), "410042");

        // 35 shows as the character 5 and stays 35: writing the character
        // field did not convert it back.
        Clear(dlg, IDC_TRIGGER_START_HEX);
        Type(dlg, IDC_TRIGGER_START_HEX, "35");
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_START_CHARS), "5");
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_START_HEX), "35");
        // Only an edit of the character field encodes that 5 as 05.
        Key(dlg, IDC_TRIGGER_START_CHARS, Qt::Key_End);
        Type(dlg, IDC_TRIGGER_START_CHARS, "B");
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_START_HEX), "0542");
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_START_CHARS), "5B");
        // The other sequence was left alone throughout.
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_STOP_HEX), "410042");
        ClickButton(dlg.GetDlgItem(IDOK));
    });
    EXPECT_EQ(m_settings.m_strStartSeq, "0542");
    EXPECT_EQ(m_settings.m_strStopSeq, "410042");
}

TEST_P(TriggerDlgTest, CharactersAHexFieldRejectsVanishAndTheCaretEndsAtTheEnd) {
    Run([](CTriggerDlg& dlg) {
        QLineEdit* pHex = Edit(dlg, IDC_TRIGGER_START_HEX);
        ASSERT_EQ(pHex->text(), "41420D");
        for (const QString strBad : {" ", "x", "-"}) {
            pHex->setCursorPosition(2);
            Type(dlg, IDC_TRIGGER_START_HEX, strBad);
            EXPECT_EQ(pHex->text(), "41420D") << strBad.toStdString();
            EXPECT_EQ(pHex->cursorPosition(), 6) << strBad.toStdString();
        }
        // A good digit typed in the middle is kept, and the caret still
        // goes to the end, though the text needed no normalising.
        pHex->setCursorPosition(2);
        Type(dlg, IDC_TRIGGER_START_HEX, "F");
        EXPECT_EQ(pHex->text(), "41F420D");
        EXPECT_EQ(pHex->cursorPosition(), 7);
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_START_CHARS), QString::fromUtf8("A\u00F4 "));
    });
}

TEST_P(TriggerDlgTest, ControlCharactersShowAsPicturesAndComeBackTheSame) {
    m_settings.m_strStartSeq = "1B7F09";
    Run([](CTriggerDlg& dlg) {
        QLineEdit* pChars = Edit(dlg, IDC_TRIGGER_START_CHARS);
        EXPECT_EQ(pChars->text(), QString::fromUtf8("\u241B\u2421\u2409"));
        // An edit at the end re-encodes what the field shows: the same
        // bytes, then the new one; a typed picture is its control character.
        pChars->end(false);
        Type(dlg, IDC_TRIGGER_START_CHARS, QString::fromUtf8("\u240D"));
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_START_HEX), "1B7F090D");
        EXPECT_EQ(pChars->text(), QString::fromUtf8("\u241B\u2421\u2409\u240D"));
        // A character the code page lacks is held, and then shown, as '?'.
        Type(dlg, IDC_TRIGGER_START_CHARS, QString::fromUtf8("\u03A9"));
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_START_HEX), "1B7F090D3F");
        EXPECT_EQ(pChars->text(), QString::fromUtf8("\u241B\u2421\u2409\u240D?"));
        ClickButton(dlg.GetDlgItem(IDOK));
    });
    EXPECT_EQ(m_settings.m_strStartSeq, "1B7F090D3F");
}

TEST_P(TriggerDlgTest, InterfaceZeroIsKeptUnlessARadioIsClicked) {
    m_settings.m_nTriggerPort = 0;
    Run([](CTriggerDlg& dlg) {
        EXPECT_TRUE(Checked(dlg, IDC_TRIGGER_PORT_1));
        EXPECT_FALSE(Checked(dlg, IDC_TRIGGER_PORT_2));
        ClickButton(dlg.GetDlgItem(IDOK));
    });
    EXPECT_EQ(m_settings.m_nTriggerPort, 0);

    Run([](CTriggerDlg& dlg) {
        ClickButton(dlg.GetDlgItem(IDC_TRIGGER_PORT_2));
        EXPECT_TRUE(Checked(dlg, IDC_TRIGGER_PORT_2));
        ClickButton(dlg.GetDlgItem(IDOK));
    });
    EXPECT_EQ(m_settings.m_nTriggerPort, 2);

    // A click keeps what was typed in the fields.
    Run([](CTriggerDlg& dlg) {
        Type(dlg, IDC_TRIGGER_STOP_CHARS, "x");
        ClickButton(dlg.GetDlgItem(IDC_TRIGGER_PORT_1));
        EXPECT_EQ(Text(dlg, IDC_TRIGGER_STOP_HEX), "0D0A78");
        ClickButton(dlg.GetDlgItem(IDOK));
    });
    EXPECT_EQ(m_settings.m_nTriggerPort, 1);
    EXPECT_EQ(m_settings.m_strStopSeq, "0D0A78");
}

TEST_P(TriggerDlgTest, CancelAfterEditingChangesNothing) {
    EXPECT_EQ(Run([](CTriggerDlg& dlg) {
                  Type(dlg, IDC_TRIGGER_START_CHARS, "Z");
                  Type(dlg, IDC_TRIGGER_STOP_HEX, "41");
                  ClickButton(dlg.GetDlgItem(IDC_TRIGGER_PORT_1));
                  ClickButton(dlg.GetDlgItem(IDC_TRIGGER_ENABLED));
                  ClickButton(dlg.GetDlgItem(IDCANCEL));
              }),
              IDCANCEL);
    ExpectSettings("41 42 0d", "0D0A", 1, 2);
}

INSTANTIATE_TEST_SUITE_P(Modules, TriggerDlgTest, ::testing::Values("Deutsch", "English"));

} // namespace
