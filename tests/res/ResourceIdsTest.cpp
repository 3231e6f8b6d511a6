/*
 * Checks the texts built into the executable and the numbers of the dialog controls. Texts are
 * looked up by id and compared byte by byte in Windows-1252, and ids without a text there must
 * give an empty string. The control ids are checked by listing them dialog by dialog and looking
 * for duplicates within each list.
 */
#include "res/ResourceIds.h"
#include "res/ExecutableStrings.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(ExecutableStrings, HoldsTheLoaderAndStartUpTexts) {
    struct Case {
        int id;
        const char* text;
    };
    // The position of the line breaks in the first text matters as much as the words: six of them
    // split it into seven fields, three of which are empty. Dropping one would shift the fields
    // behind it.
    const Case cases[] = {
        {IDS_DOC_TEMPLATE, "\nVomar\nVomar\n\n\nVomar.Document\nVomar Document"},
        {IDS_RESOURCE_DLL_ERROR, "Error loading Resource-DLL. Program Abort !!!!!!!"},
        {IDS_BMP_OPEN_FAILED, "Datei nicht ladbar"},
        {IDS_BMP_NOT_LOADABLE, "'OEM.BMP' nicht ladbar"},
        {IDS_BMP_INVALID, "Datei ist keine g\xFC"
                          "ltige BMP-Datei"},
        {IDS_BMP_PLANES, "Nicht die korrekte Anzahl von Bit-Planes"},
        {IDS_BMP_BITS_PER_PIXEL, "Nicht die korrekte Anzahl von Bits pro Pixel"},
        {IDS_BMP_COMPRESSED, "Datei ist komprimiert - kann nicht geladen werden"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExecutableString(c.id), c.text) << c.id;
    }
}

TEST(ExecutableStrings, UmlautIsOneWindows1252Byte) {
    const std::string text = ExecutableString(IDS_BMP_INVALID);
    // 33 counts the umlaut as one byte; in UTF-8 the text would have 34. It stands at 17, after
    // the 16 characters of "Datei ist keine " and the g.
    ASSERT_EQ(text.size(), 33u);
    EXPECT_EQ(static_cast<unsigned char>(text[17]), 0xFC);
}

TEST(ExecutableStrings, UnknownIdsGiveEmptyText) {
    // Some of these are ids defined for other uses, and IDS_BMP_COMPRESSED + 1 lies just past a
    // known text. They must not fall through to a neighbour's text.
    for (int id : {0, -1, IDR_MAINFRAME, 131, 999, IDS_BMP_COMPRESSED + 1, IDS_PARSE_INT_RANGE}) {
        EXPECT_TRUE(ExecutableString(id).empty()) << id;
    }
}

// The forms of a language module find their controls by these numbers; two
// controls of one dialog sharing an id would make one of them unreachable.
TEST(ResourceIds, ControlIdsAreUniqueWithinEachDialog) {
    // One list per dialog. IDOK, IDCANCEL and IDC_HELP_BUTTON come back in several lists, which is
    // allowed, since an id has to be unique only within its own dialog. A control added to a
    // dialog must be added here too, or the check does not cover it.
    const std::vector<std::vector<int>> dialogs = {
        {IDC_PORT_BAUD_50,
         IDC_PORT_BAUD_75,
         IDC_PORT_BAUD_110,
         IDC_PORT_BAUD_150,
         IDC_PORT_BAUD_300,
         IDC_PORT_BAUD_600,
         IDC_PORT_BAUD_1200,
         IDC_PORT_BAUD_2400,
         IDC_PORT_BAUD_4800,
         IDC_PORT_BAUD_9600,
         IDC_PORT_BAUD_19200,
         IDC_PORT_BAUD_38400,
         IDC_PORT_BAUD_57600,
         IDC_PORT_BAUD_115200,
         IDC_PORT_DATA_8,
         IDC_PORT_DATA_7,
         IDC_PORT_STOP_1,
         IDC_PORT_STOP_2,
         IDC_PORT_PARITY_NONE,
         IDC_PORT_PARITY_EVEN,
         IDC_PORT_PARITY_ODD,
         IDC_PORT_RTS,
         IDC_PORT_DTR,
         IDC_PORT_FIRST_COM1,
         IDC_PORT_FIRST_COM2,
         IDC_PORT_FIRST_COM3,
         IDC_PORT_FIRST_COM4,
         IDC_PORT_SECOND_COM1,
         IDC_PORT_SECOND_COM2,
         IDC_PORT_SECOND_COM3,
         IDC_PORT_SECOND_COM4,
         IDC_PORT_HELP,
         IDC_PORT_DATA_DISPLAY,
         IDC_PORT_REFRESH_MS,
         IDC_PORT_REFRESH_MS_SPIN,
         IDC_PORT_REFRESH_CHARS,
         IDC_PORT_REFRESH_CHARS_SPIN,
         IDOK,
         IDCANCEL},
        {IDC_TRIGGER_PORT_1, IDC_TRIGGER_PORT_2, IDC_TRIGGER_START_CHARS, IDC_TRIGGER_START_HEX,
         IDC_TRIGGER_STOP_CHARS, IDC_TRIGGER_STOP_HEX, IDC_TRIGGER_ENABLED, IDC_HELP_BUTTON, IDOK,
         IDCANCEL},
        {IDC_LOG_ON_TRIGGER, IDC_LOG_ON_OVERFLOW, IDC_LOG_ENABLED, IDC_HELP_BUTTON, IDOK, IDCANCEL},
        {IDC_BUFFER_SIZE, IDC_HELP_BUTTON, IDOK, IDCANCEL},
        {IDC_TIME_BASE_0, IDC_TIME_BASE_1, IDC_TIME_BASE_2, IDC_TIME_BASE_3, IDC_TIME_BASE_4,
         IDC_TIME_BASE_5, IDC_TIME_BASE_6, IDC_HELP_BUTTON, IDOK, IDCANCEL},
        {IDC_LANGUAGE_DEUTSCH, IDC_LANGUAGE_ENGLISH, IDOK, IDCANCEL},
        {IDC_HELP_TEXT, IDOK, IDCANCEL},
    };
    for (size_t d = 0; d < dialogs.size(); ++d) {
        // A set keeps equal numbers once: ten ids with two alike leave nine, and the sizes differ.
        // The message gives the place of the list, counted from 0 for the port dialog, but not the
        // id that is doubled.
        const std::set<int> unique(dialogs[d].begin(), dialogs[d].end());
        EXPECT_EQ(unique.size(), dialogs[d].size()) << "dialog " << d;
    }
}
