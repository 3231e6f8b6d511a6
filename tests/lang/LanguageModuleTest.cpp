// The two real language modules beside the executable: every string the
// program asks for, strings that are used as formats, the menu
// IDR_MAINFRAME, the about form and the icon.
#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"

#include <QImage>
#include <QKeySequence>
#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Folder that holds the modules and the help text. Without the variable it is empty, paths then
// start at the root as in "/Deutsch.DLL", and the loads fail instead of the tests being skipped.
std::string BinDir() {
    const char* pDir = std::getenv("VOMAR_BIN_DIR");
    return pDir ? pDir : "";
}

// Every string id the program uses: the IDS_ constants of the shared header,
// read from its source so that an id added there is checked here at once.
// Counts and aliases of other constants are not ids.
std::set<int> ProgramStringIds() {
    // A header that cannot be opened leaves the text empty and the set with it; the caller's check
    // on the number of ids catches that.
    std::ifstream header(std::string(VOMAR_SOURCE_DIR) + "/res/ResourceIds.h");
    std::stringstream text;
    text << header.rdbuf();
    const std::string strText = text.str();
    // Only a plain decimal number matches. A constant set to another constant's name is passed
    // over, and so would be one written in hexadecimal, which would then go unchecked.
    const std::regex pattern(R"(constexpr\s+int\s+(IDS_\w+)\s*=\s*(\d+)\s*;)");
    std::set<int> ids;
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        const std::string strName = (*it)[1];
        // The length test comes first because a match can be as short as "IDS_A": five characters,
        // for which size() - 6 would wrap and compare would throw.
        if (strName.size() > 6 && strName.compare(strName.size() - 6, 6, "_COUNT") == 0)
            continue;
        ids.insert(std::stoi((*it)[2]));
    }
    return ids;
}

// The printf conversions of a text: the conversion letters, "%%" skipped.
std::string Conversions(const std::string& strText) {
    // The letters are kept in text order, since printf takes its arguments by position: "%s: %d of
    // %d" gives "sdd".
    std::string strLetters;
    for (size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] != '%')
            continue;
        size_t j = i + 1;
        // Passes over flags, width, precision and length, so "%.2f" gives f and "%ld" gives d. A
        // space is a flag as well, so a bare percent sign in "5 % of" gives o and shows up as an
        // unexpected conversion.
        while (j < strText.size() && std::strchr("-+ #0123456789.lh", strText[j]))
            ++j;
        if (j < strText.size() && strText[j] != '%')
            strLetters += strText[j];
        // Going on from the end of the conversion keeps the second sign of "%%" from starting a
        // new one.
        i = j;
    }
    return strLetters;
}

// Module texts are Windows-1252 bytes while fromStdString expects UTF-8; without the conversion,
// umlauts would be lost.
QString ToQString(const std::string& strWin1252) {
    return QString::fromStdString(Win1252ToUtf8(strWin1252));
}

// Walks the menu depth first and lists its commands in menu order, which lets two menus be
// compared by index. The pointers lead into the entries passed in, so those vectors must outlive
// the list and stay unchanged.
void CollectCommands(const std::vector<CMenuEntry>& entries, std::vector<const CMenuEntry*>& out) {
    for (const CMenuEntry& entry : entries) {
        if (entry.m_eKind == CMenuEntry::Command)
            out.push_back(&entry);
        CollectCommands(entry.m_children, out);
    }
}

// Each entry at one level of a menu has one mnemonic, and no two share it.
void ExpectMnemonics(const std::vector<CMenuEntry>& entries, const std::string& strWhere) {
    // A fresh set for each call, so the same letter may return in another submenu but not beside
    // itself.
    std::set<QChar> used;
    for (const CMenuEntry& entry : entries) {
        if (entry.m_eKind == CMenuEntry::Separator)
            continue;
        const QString strText = ToQString(entry.m_strText);
        const qsizetype nAmp = strText.indexOf('&');
        // A text without an ampersand, or with one as its last character, has no mnemonic. The
        // assertion leaves only this call, so the remaining entries of this level go unchecked
        // while the levels above carry on.
        ASSERT_TRUE(nAmp >= 0 && nAmp + 1 < strText.size())
            << strWhere << ": no mnemonic in " << strText.toStdString();
        // Lower case on both sides, because mnemonics ignore case: "&Save" and "Clo&se" clash.
        EXPECT_TRUE(used.insert(strText.at(nAmp + 1).toLower()).second)
            << strWhere << ": mnemonic of " << strText.toStdString() << " used twice";
        if (entry.m_eKind == CMenuEntry::Popup)
            ExpectMnemonics(entry.m_children, strWhere + " > " + strText.toStdString());
    }
}

class LanguageModuleTest : public ::testing::TestWithParam<std::string> {
  protected:
    // A failed assertion in SetUp keeps the test body from running, so the tests below can rely on
    // a loaded module. The parameter is the file's name without its ending.
    void SetUp() override {
        ASSERT_TRUE(m_module.Load(BinDir() + "/" + GetParam() + ".DLL"))
            << "error " << m_module.GetLastError();
    }
    CResourceModule m_module;
};

TEST_P(LanguageModuleTest, NamesItsLanguage) {
    EXPECT_EQ(m_module.GetLanguageName(), GetParam());
}

TEST_P(LanguageModuleTest, HoldsEveryStringTheProgramUses) {
    const std::set<int> ids = ProgramStringIds();
    // Guards against passing on nothing: with an empty or half-read set the loop below would find
    // no fault. The two ids named next must be among those collected.
    ASSERT_GT(ids.size(), 40u) << "the id header was not read";
    ASSERT_TRUE(ids.count(IDS_STATUS_BUFFER_FILL) && ids.count(IDS_PARSE_UINT));
    for (int nId : ids) {
        if (nId >= IDS_BMP_OPEN_FAILED && nId <= IDS_BMP_COMPRESSED)
            continue; // the executable's own, needed before any module is loaded
        EXPECT_FALSE(m_module.LoadString(nId).empty()) << "string " << nId;
    }
    // The main window's title, not named in the header as a string.
    EXPECT_FALSE(m_module.LoadString(IDR_MAINFRAME).empty());
}

TEST_P(LanguageModuleTest, FormatStringsTakeExactlyTheirArguments) {
    // Every string may be used as a printf format (the status panes are), so
    // only the strings meant to take an argument may carry a conversion.
    for (int nId : m_module.GetStringIds()) {
        const std::string strText = m_module.LoadString(nId);
        if (nId >= kStandardPromptFirst && nId <= kStandardPromptLast)
            continue; // standard prompts: "%1", "%2" inserts
        // Filled by the program's own inserter, never by printf: each takes
        // "%1" up to its number of inserts.
        static const std::map<int, int> kInserted = {
            {IDS_DEVICE_VANISHED, 2},      {IDS_LINE_NOT_TAKEN, 2},
            {IDS_SETTINGS_UNREADABLE, 2},  {IDS_LOAD_RECORDS_LEFT_OUT, 2},
            {IDS_CAPTURE_REPLACE, 1},      {IDS_OTHER_RATE_RANGE, 2},
            {IDS_NOT_REGULAR_FILE, 1},     {IDS_HELP_FILE_CUT, 2},
            {IDS_LOAD_RECORDS_DAMAGED, 5}, {IDS_BAD_LINE_SETTING, 3},
            {IDS_OEM_BITMAP_FAILED, 2},    {IDS_OEM_BITMAP_PLANES, 1},
            {IDS_OEM_BITMAP_BITS, 1},      {IDS_CAPTURE_DATA_LOST, 1},
            {IDS_CAPTURE_TOO_FAST, 1},     {IDS_FRAME_GAP_RANGE, 2},
            {IDS_FRAME_GAP_AUTO, 2},       {IDS_EXPORT_DONE, 2},
            {IDS_FRAME_CRC_BAD, 1},        {IDS_FRAME_EXCEPTION, 1}};
        // Each insert must occur, wherever the translation puts it. These strings then skip the
        // printf check, which would misread them: in "%1 is" the digit and the space are passed
        // over and i is taken for a conversion.
        if (const auto itInserted = kInserted.find(nId); itInserted != kInserted.end()) {
            for (int nInsert = 1; nInsert <= itInserted->second; ++nInsert)
                EXPECT_NE(strText.find("%" + std::to_string(nInsert)), std::string::npos)
                    << "string " << nId << " lacks %" << nInsert;
            continue;
        }
        // The conversions each string takes; every other string takes none.
        static const std::map<int, std::string> kConversions = {
            {IDS_PRINT_PAGE, "u"},          {IDS_STATUS_BUFFER_FILL, "f"},
            {IDS_LOG_RECORDS_DROPPED, "d"}, {IDS_BUFFER_SIZE_TOO_LARGE, "dd"},
            {IDS_LOG_WRITE_FAILED, "ss"},   {IDS_READER_PRIORITY, "s"},
            {IDS_DEVICE_NOT_ABSOLUTE, "s"}, {IDS_DEVICE_DEFAULT, "s"},
            {IDS_STATUS_SPAN, "sdd"},       {IDS_VIEW_BEHIND, "s"},
            {IDS_STATUS_PORT_OPEN, "dssd"}, {IDS_STATUS_PORT_NOT_OPEN, "dd"},
            {IDS_STATUS_PORT_FILE, "dd"},   {IDS_PORT_FILE_TIP, "s"},
            {IDS_STATUS_FRAMES, "dd"},      {IDS_STATUS_FRAMES_MODBUS, "dddd"},
        };
        // An id missing from the table expects no conversion, so a new string with an argument
        // needs an entry above. Order counts, as swapped conversions would make printf read an
        // argument as the wrong type.
        const auto it = kConversions.find(nId);
        const std::string strExpected = it != kConversions.end() ? it->second : "";
        EXPECT_EQ(Conversions(strText), strExpected) << "string " << nId << ": " << strText;
    }
    // Formats for real, because the letter f says nothing of the precision: 1024000 / 1024.0 is
    // 1000, and the pane must show it with two decimals.
    char szPane[128];
    std::snprintf(szPane, sizeof szPane, m_module.LoadString(IDS_STATUS_BUFFER_FILL).c_str(),
                  1024000 / 1024.0);
    EXPECT_NE(std::string(szPane).find("1000.00"), std::string::npos) << szPane;
}

TEST_P(LanguageModuleTest, FileErrorMessageEndsWithTheCause) {
    const std::string strText = m_module.FormatWithNumber(IDS_FILE_OPEN_ERROR, 2);
    // The number has to be the very end of the message, with no full stop after it.
    EXPECT_EQ(strText.substr(strText.size() - 3), ": 2") << strText;
}

TEST_P(LanguageModuleTest, StatusIndicatorsAreTheWidestTextOfTheirPanes) {
    // The first id of each row is the text that must be at least as long as the others.
    // Windows-1252 has one byte per character, so size() counts characters; drawn widths are not
    // measured.
    const std::pair<int, std::vector<int>> panes[] = {
        {IDS_STATUS_STOPPED, {IDS_STATUS_RUNNING}},
        {IDS_STATUS_HORIZONTAL, {IDS_STATUS_VERTICAL, IDS_STATUS_FRAMES_LAYOUT}},
        {IDS_STATUS_PURE_HEX, {IDS_STATUS_ASCII, IDS_STATUS_HEX}},
    };
    for (const auto& [nIndicator, others] : panes)
        for (int nOther : others)
            EXPECT_GE(m_module.LoadString(nIndicator).size(), m_module.LoadString(nOther).size())
                << nIndicator << " vs " << nOther;
}

TEST_P(LanguageModuleTest, MenuCarriesEveryCommandWithSoundKeys) {
    std::vector<CMenuEntry> menu;
    ASSERT_TRUE(m_module.LoadMenu(IDR_MAINFRAME, menu));
    std::vector<const CMenuEntry*> commands;
    CollectCommands(menu, commands);

    // These must each occur exactly once. The optional ones below may be absent, and a command in
    // neither set fails, so a new menu command has to be entered here.
    const std::set<int> required = {ID_PORT_SETTINGS, ID_TIME_BASE,        ID_BUFFER_SIZE,
                                    ID_DISPLAY_HEX,   ID_DISPLAY_PURE_HEX, ID_CAPTURE_STOP,
                                    ID_CAPTURE_CLEAR, ID_ARRANGE_VERTICAL, ID_ARRANGE_HORIZONTAL,
                                    ID_DISPLAY_ASCII, ID_TRIGGER_SETTINGS, ID_CAPTURE_SAVE,
                                    ID_CAPTURE_LOAD,  ID_HELP_TEXT,        ID_LOGGING,
                                    ID_LANGUAGE,      ID_NEXT_LINE_EVENT,  ID_PREV_LINE_EVENT,
                                    ID_FIND,          ID_FIND_NEXT,        ID_FIND_PREV,
                                    ID_EDIT_COPY,     ID_EDIT_SELECT_ALL,  ID_FRAME_SETTINGS,
                                    ID_EXPORT_PCAPNG, ID_ARRANGE_FRAMES};
    const std::set<int> optional = {ID_FILE_PRINT_SETUP, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW,
                                    ID_EDIT_CLEAR_ALL,   ID_APP_ABOUT,  ID_APP_EXIT};
    // All radio commands are checkable too; ID_CAPTURE_STOP is the one that toggles by itself.
    const std::set<int> checkable = {ID_DISPLAY_HEX,      ID_DISPLAY_PURE_HEX,   ID_CAPTURE_STOP,
                                     ID_ARRANGE_VERTICAL, ID_ARRANGE_HORIZONTAL, ID_DISPLAY_ASCII,
                                     ID_ARRANGE_FRAMES};
    // One choice of several: the display modes, the layouts.
    const std::set<int> radio = {ID_DISPLAY_HEX,      ID_DISPLAY_PURE_HEX,   ID_DISPLAY_ASCII,
                                 ID_ARRANGE_VERTICAL, ID_ARRANGE_HORIZONTAL, ID_ARRANGE_FRAMES};
    // A multiset, so that a command listed twice is counted twice and fails the check for exactly
    // one.
    std::multiset<int> ids;
    std::set<std::string> shortcuts;
    for (const CMenuEntry* pEntry : commands) {
        ids.insert(pEntry->m_nId);
        EXPECT_TRUE(required.count(pEntry->m_nId) || optional.count(pEntry->m_nId))
            << "command " << pEntry->m_nId << " does not belong in the menu";
        // Compared both ways: a missing mark fails, and so does one on a command that should have
        // none.
        EXPECT_EQ(pEntry->m_bCheckable, checkable.count(pEntry->m_nId) == 1) << pEntry->m_nId;
        EXPECT_EQ(pEntry->m_bRadio, radio.count(pEntry->m_nId) == 1) << pEntry->m_nId;
        EXPECT_FALSE(pEntry->m_strTip.empty()) << pEntry->m_nId;
        if (pEntry->m_strShortcut.empty())
            continue;
        const QString strKeys = QString::fromStdString(pEntry->m_strShortcut);
        // Portable text has the same key names in every language. One key combination is allowed,
        // not a sequence such as "Ctrl+K, Ctrl+S".
        const QKeySequence keys(strKeys, QKeySequence::PortableText);
        EXPECT_EQ(keys.count(), 1) << pEntry->m_strShortcut;
        // The text must come back unchanged, so only Qt's own spelling passes: "ctrl+s" would
        // return as "Ctrl+S". This also makes the plain text comparison for duplicates below
        // reliable.
        EXPECT_EQ(keys.toString(QKeySequence::PortableText), strKeys);
        EXPECT_TRUE(shortcuts.insert(pEntry->m_strShortcut).second)
            << pEntry->m_strShortcut << " used twice";
    }
    for (int nId : required)
        EXPECT_EQ(ids.count(nId), 1u) << "command " << nId;
    EXPECT_EQ(ids.count(ID_FILE_NEW) + ids.count(ID_FILE_OPEN), 0u);
    ExpectMnemonics(menu, GetParam());
}

TEST_P(LanguageModuleTest, MenuHasTheSameCommandsInEveryLanguage) {
    CResourceModule other;
    // German is the reference for both runs; in its own run the menu is compared with itself.
    ASSERT_TRUE(other.Load(BinDir() + "/Deutsch.DLL"));
    std::vector<CMenuEntry> mine, theirs;
    ASSERT_TRUE(m_module.LoadMenu(IDR_MAINFRAME, mine));
    ASSERT_TRUE(other.LoadMenu(IDR_MAINFRAME, theirs));
    std::vector<const CMenuEntry*> a, b;
    CollectCommands(mine, a);
    CollectCommands(theirs, b);
    // Has to stop the test when the sizes differ, since the loop indexes both lists by the length
    // of the first.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->m_nId, b[i]->m_nId);
        EXPECT_EQ(a[i]->m_strShortcut, b[i]->m_strShortcut);
    }
    // An id without a menu must be refused. The vector is reused only here, after the loop,
    // because the pointers in the first list lead into it.
    EXPECT_FALSE(m_module.LoadMenu(IDR_MAINFRAME + 1, mine));
}

TEST_P(LanguageModuleTest, HoldsTheAboutFormAndTheIcon) {
    std::string strForm;
    ASSERT_TRUE(m_module.LoadDialogTemplate(IDD_ABOUTBOX, strForm));
    // The form is expected as Qt Designer XML, whose root element is ui.
    EXPECT_NE(strForm.find("<ui"), std::string::npos);
    EXPECT_FALSE(m_module.LoadDialogTemplate(999, strForm));

    const std::vector<std::string> icons = m_module.LoadIconImages();
    ASSERT_GE(icons.size(), 3u);
    // Starting from zero, each image must be wider than the one before, which settles both the
    // ascending order and that no size comes twice.
    int nLast = 0;
    for (const std::string& strPng : icons) {
        const QImage image = QImage::fromData(QByteArray::fromStdString(strPng), "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        EXPECT_GT(image.width(), nLast);
        nLast = image.width();
    }
}

// Runs every parameterized test once per module; the values serve as file name and as the language
// name the module must report.
INSTANTIATE_TEST_SUITE_P(Both, LanguageModuleTest, ::testing::Values("Deutsch", "English"));

// A plain test, as it needs both modules at once and so loads them itself. Comparing the id lists
// catches a string missing from either side.
TEST(LanguageModuleTest, BothModulesHoldTheSameStringIds) {
    CResourceModule deutsch, english;
    ASSERT_TRUE(deutsch.Load(BinDir() + "/Deutsch.DLL"));
    ASSERT_TRUE(english.Load(BinDir() + "/English.DLL"));
    EXPECT_EQ(deutsch.GetStringIds(), english.GetStringIds());
    // German text arrives as Windows-1252: the u umlaut is the one byte 0xFC.
    EXPECT_NE(deutsch.LoadString(IDS_SAME_INTERFACE).find('\xFC'), std::string::npos);
}

// German says "Schnittstelle" for a serial port, and only that, in every
// text a user meets: strings, menu, forms and the help text. Device paths
// ("…-if00-port0") are no words.
TEST(LanguageModuleTest, GermanSaysSchnittstelleNeverPort) {
    CResourceModule deutsch;
    ASSERT_TRUE(deutsch.Load(BinDir() + "/Deutsch.DLL"));
    QStringList texts;
    // The id is added to the text so that a failure tells where the word was found; the added
    // words must not match the pattern themselves.
    for (int nId : deutsch.GetStringIds())
        texts << ToQString(deutsch.LoadString(nId)) + " (string " + QString::number(nId) + ")";
    std::vector<CMenuEntry> menu;
    ASSERT_TRUE(deutsch.LoadMenu(IDR_MAINFRAME, menu));
    std::vector<const CMenuEntry*> commands;
    CollectCommands(menu, commands);
    for (const CMenuEntry* pEntry : commands)
        texts << ToQString(pEntry->m_strText) << ToQString(pEntry->m_strTip);
    int nForms = 0;
    // Takes the visible texts of a form, not its object or class names, which may well contain the
    // word.
    const QRegularExpression formText(QStringLiteral("<string>([^<]*)</string>"));
    // Form ids are found by trying each number up to 999, where a failed load just means no such
    // form. The minimum after the loop makes sure that forms were really found.
    for (int nId = 1; nId < 1000; ++nId) {
        std::string strForm;
        if (!deutsch.LoadDialogTemplate(nId, strForm))
            continue;
        ++nForms;
        for (const QRegularExpressionMatch& match :
             formText.globalMatch(QString::fromStdString(strForm)))
            texts << match.captured(1) + " (form " + QString::number(nId) + ")";
    }
    EXPECT_GE(nForms, 9);
    std::ifstream help(BinDir() + "/Hilfe.txt");
    ASSERT_TRUE(help.good());
    for (std::string strLine; std::getline(help, strLine);)
        texts << QString::fromStdString(strLine);
    ASSERT_GT(texts.size(), 300);
    // Case matters and the word must begin there: "Port" and "Ports" match, while "Export" and the
    // "port0" of a device path do not. The Unicode option makes umlauts count as letters when word
    // boundaries are sought.
    const QRegularExpression port(QStringLiteral("\\bPort"),
                                  QRegularExpression::UseUnicodePropertiesOption);
    for (const QString& strText : texts)
        EXPECT_FALSE(port.match(strText).hasMatch()) << strText.toStdString();
    // The counterpart to the search for a forbidden word: a phrase known to be in the German texts
    // must be found, which shows that they were collected and decoded.
    EXPECT_TRUE(texts.filter(QStringLiteral("Beide Schnittstellen")).size() >= 1);
}

} // namespace
