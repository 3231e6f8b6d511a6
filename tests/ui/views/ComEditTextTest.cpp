#include "ui/views/ComEditText.h"

#include "render/ValueFormat.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

ComRecord MakeRecord(int nPort, int nValue, int nMode = DISPLAY_ASCII, int nFirst = 1,
                     int nSecond = 2) {
    ComRecord record;
    record.port = static_cast<uint8_t>(nPort);
    record.value = static_cast<int16_t>(nValue);
    record.displayMode = static_cast<uint8_t>(nMode);
    record.firstPort = static_cast<uint8_t>(nFirst);
    record.secondPort = static_cast<uint8_t>(nSecond);
    return record;
}

void Append(ComEditText& text, const ComRecord& record) {
    text.AppendRecords(&record, 1);
}

// Plays the edits TakeUpdate hands out onto a plain string, as the view does
// onto its widget.
void ApplyUpdate(std::string& strWidget, const ComEditText::CUpdate& update) {
    if (!update.bChanged) {
        return;
    }
    if (update.bReset) {
        strWidget = update.strAppend;
        return;
    }
    ASSERT_LE(static_cast<size_t>(update.nRemoveBack), strWidget.size());
    strWidget.erase(strWidget.size() - update.nRemoveBack);
    strWidget += update.strAppend;
    ASSERT_LE(static_cast<size_t>(update.nRemoveFront), strWidget.size());
    strWidget.erase(0, update.nRemoveFront);
}

std::string WidgetTextOf(const ComEditText& text) {
    const std::string strControl = text.GetControlText();
    return ComEditText::ToWidgetText(strControl, 0, strControl.size());
}

TEST(ComEditText, FirstRecordShowsLabelsThenItsValue) {
    ComEditText text;
    text.SetLineChars(80);
    Append(text, MakeRecord(1, 'A'));
    // The first record shows the fresh labels before its value is added.
    EXPECT_EQ(text.GetControlText(), "Com 1: \r\nCom 2: ");
    text.ShowText();
    EXPECT_EQ(text.GetControlText(), "Com 1: A\r\nCom 2:  ");
    EXPECT_EQ(text.GetCaret(), text.GetControlText().size());
}

TEST(ComEditText, SecondPortGetsValueAndFirstGetsBlanks) {
    ComEditText text;
    text.SetLineChars(80);
    Append(text, MakeRecord(4, 13, DISPLAY_HEX, 3, 4));
    Append(text, MakeRecord(3, 0x41, DISPLAY_HEX, 3, 4));
    text.ShowText();
    EXPECT_EQ(text.GetControlText(), "Com 3:      41 \r\nCom 4: <CR >   ");
}

TEST(ComEditText, BlockClosesBeforeALineWouldReachTheLimit) {
    struct Case {
        int nLineChars;
        const char* pszExpected;
    };
    // Label 7 characters, each value "4x " three: 7 + 3 + 3 + 3 reaches 16.
    const Case cases[] = {
        {16, "Com 1: 41 42 \r\nCom 2:       \r\n\r\nCom 1: 43 \r\nCom 2:    "},
        {17, "Com 1: 41 42 43 \r\nCom 2:          "},
        // 7 + 3 + 3 reaches 13 already: one value per block.
        {13, "Com 1: 41 \r\nCom 2:    \r\n\r\nCom 1: 42 \r\nCom 2:    \r\n\r\n"
             "Com 1: 43 \r\nCom 2:    "},
    };
    for (const Case& c : cases) {
        ComEditText text;
        text.SetLineChars(c.nLineChars);
        for (int nValue : {0x41, 0x42, 0x43}) {
            Append(text, MakeRecord(1, nValue, DISPLAY_HEX));
        }
        text.ShowText();
        EXPECT_EQ(text.GetControlText(), c.pszExpected) << "line chars " << c.nLineChars;
    }
}

TEST(ComEditText, NarrowWidthPutsOneRenderingInEachBlock) {
    for (int nLineChars : {8, 3, 0, -12}) {
        ComEditText text;
        text.SetLineChars(nLineChars);
        Append(text, MakeRecord(1, 'A'));
        Append(text, MakeRecord(2, 'B'));
        Append(text, MakeRecord(1, 0, DISPLAY_HEX));
        text.ShowText();
        EXPECT_EQ(text.GetControlText(), "Com 1: A\r\nCom 2:  \r\n\r\n"
                                         "Com 1:  \r\nCom 2: B\r\n\r\n"
                                         "Com 1: <NUL>\r\nCom 2:      ")
            << "line chars " << nLineChars;
    }
}

TEST(ComEditText, ScrollToEndOnAnEmptyViewShowsALoneLineBreak) {
    ComEditText text;
    text.SetLineChars(80);
    text.ShowText();
    EXPECT_EQ(text.GetControlText(), "\r\n");
    EXPECT_EQ(text.GetCaret(), 2u);
    Append(text, MakeRecord(1, 'A'));
    text.ShowText();
    EXPECT_EQ(text.GetControlText(), "Com 1: A\r\nCom 2:  ");
}

TEST(ComEditText, ClearViewStartsAfreshWithLabelledLines) {
    ComEditText text;
    text.SetLineChars(12);
    for (int i = 0; i < 10; ++i) {
        Append(text, MakeRecord(1 + i % 2, 'a' + i));
    }
    text.ShowText();
    ASSERT_FALSE(text.GetHistory().empty());

    text.ClearView(false);
    EXPECT_EQ(text.GetControlText(), "");
    EXPECT_EQ(text.GetCaret(), 0u);
    EXPECT_TRUE(text.GetHistory().empty());
    Append(text, MakeRecord(2, 'Z'));
    text.ShowText();
    EXPECT_EQ(text.GetControlText(), "Com 1:  \r\nCom 2: Z");
}

TEST(ComEditText, ClearViewKeepingTextEmptiesOnlyTheControl) {
    ComEditText text;
    text.SetLineChars(12);
    for (int i = 0; i < 10; ++i) {
        Append(text, MakeRecord(1, 'a' + i));
    }
    text.ShowText();
    const std::string strHistory = text.GetHistory();

    text.ClearView(true);
    EXPECT_EQ(text.GetControlText(), "");
    EXPECT_EQ(text.GetHistory(), strHistory);
    // An empty control starts a new pair of lines; the finished blocks come
    // back with the next display.
    Append(text, MakeRecord(1, 'Z'));
    text.ShowText();
    EXPECT_EQ(text.GetControlText(), strHistory + "Com 1: Z\r\nCom 2:  ");
}

// Streams records with a display after every chunk and checks each display
// against the rule: below the limit the history is untouched; at the limit
// exactly 44234 - A - B of its newest characters stay, wherever the cut
// lands; the caret always ends at the end of the text.
TEST(ComEditText, HistoryCutKeepsTheNewestCharacters) {
    std::mt19937 random(7);
    for (int nLineChars : {9, 61, 140}) {
        ComEditText text;
        text.SetLineChars(nLineChars);
        int nCuts = 0;
        for (int nChunk = 0; nChunk < 400; ++nChunk) {
            const int nCount = static_cast<int>(random() % 700);
            std::vector<ComRecord> records;
            for (int i = 0; i < nCount; ++i) {
                records.push_back(
                    MakeRecord(1 + random() % 2, random() % 300, static_cast<int>(random() % 3)));
            }
            text.AppendRecords(records.data(), nCount);

            const std::string strBefore = text.GetHistory();
            const size_t nLines = text.GetLine1().size() + text.GetLine2().size();
            text.ShowText();
            const std::string& strAfter = text.GetHistory();
            if (strBefore.size() + nLines + 2 >= ComEditText::kTextLimit) {
                ++nCuts;
                ASSERT_EQ(strAfter.size(), ComEditText::kTextKept - nLines);
                ASSERT_EQ(strAfter, strBefore.substr(strBefore.size() - strAfter.size()));
            } else {
                ASSERT_EQ(strAfter, strBefore);
            }
            const std::string strControl = text.GetControlText();
            ASSERT_LT(strControl.size(), ComEditText::kTextLimit);
            ASSERT_EQ(strControl, strAfter + text.GetLine1() + "\r\n" + text.GetLine2());
            ASSERT_EQ(text.GetCaret(), strControl.size());
        }
        EXPECT_GT(nCuts, 10) << "line chars " << nLineChars;
    }
}

TEST(ComEditText, RefillWithoutDisplayIsCutAtTheNextDisplay) {
    ComEditText text;
    text.SetLineChars(100);
    std::vector<ComRecord> records(65535);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i] = MakeRecord(1 + i % 2, static_cast<int>(i % 256), DISPLAY_HEX);
    }
    for (size_t nFirst = 0; nFirst < records.size(); nFirst += 2049) {
        const int nCount = static_cast<int>(std::min<size_t>(2049, records.size() - nFirst));
        text.AppendRecords(records.data() + nFirst, nCount);
    }
    // Only the labels of the first record were shown so far.
    EXPECT_EQ(text.GetControlText(), "Com 1: \r\nCom 2: ");
    ASSERT_GT(text.GetHistory().size(), ComEditText::kTextLimit);
    const std::string strBefore = text.GetHistory();

    text.ShowText();
    const size_t nLines = text.GetLine1().size() + text.GetLine2().size();
    EXPECT_EQ(text.GetHistory().size(), ComEditText::kTextKept - nLines);
    EXPECT_EQ(text.GetHistory(), strBefore.substr(strBefore.size() - text.GetHistory().size()));
    EXPECT_EQ(text.GetCaret(), ComEditText::kTextKept + 2);
}

TEST(ComEditText, WidgetTextDropsCarriageReturnsAndAnOrphanedLineFeed) {
    const std::string strText = "\nab\r\ncd\r\n\r\nef";
    EXPECT_EQ(ComEditText::ToWidgetText(strText, 0, strText.size()), "ab\ncd\n\nef");
    EXPECT_EQ(ComEditText::ToWidgetText(strText, 3, strText.size()), "\ncd\n\nef");
}

// The edits handed to the widget, played onto a string, always give the
// control's text: through chunks, displays without new records, cuts that
// split a CR LF, chunks appended without display, and clearing.
TEST(ComEditText, UpdatesKeepTheWidgetEqualToTheControl) {
    std::mt19937 random(11);
    ComEditText text;
    std::string strWidget;
    int nIncremental = 0;
    for (int nStep = 0; nStep < 3000; ++nStep) {
        const unsigned nAction = random() % 100;
        if (nAction < 2) {
            text.ClearView(random() % 2 == 0);
        } else if (nAction < 4) {
            text.SetLineChars(static_cast<int>(random() % 150) - 5);
        } else {
            const int nCount = static_cast<int>(random() % 400);
            std::vector<ComRecord> records;
            for (int i = 0; i < nCount; ++i) {
                records.push_back(
                    MakeRecord(1 + random() % 2, random() % 260, static_cast<int>(random() % 3)));
            }
            text.AppendRecords(records.data(), nCount);
            if (random() % 5 != 0) {
                text.ShowText();
            }
        }
        const ComEditText::CUpdate update = text.TakeUpdate();
        if (update.bChanged && !update.bReset) {
            ++nIncremental;
        }
        ApplyUpdate(strWidget, update);
        ASSERT_EQ(strWidget, WidgetTextOf(text)) << "step " << nStep;
        EXPECT_FALSE(text.TakeUpdate().bChanged);
    }
    // Most displays are edits in place, not a new text.
    EXPECT_GT(nIncremental, 2000);
}

// Where the text says each record's rendering stands, the widget shows that
// rendering: through block closes, cuts of the history, clears that keep or
// drop the text, and ports whose labels differ in length.
TEST(ComEditText, EveryRecordsPlaceHoldsItsRendering) {
    std::mt19937 random(23);
    ComEditText text;
    std::string strWidget;
    ComRecord last;
    bool bAny = false;
    for (int nStep = 0; nStep < 1500; ++nStep) {
        const unsigned nAction = random() % 100;
        if (nAction < 2) {
            const bool bKeep = random() % 2 == 0;
            text.ClearView(bKeep);
            bAny = bAny && bKeep;
        } else if (nAction < 4) {
            text.SetLineChars(static_cast<int>(random() % 150) - 5);
        } else {
            const int nCount = static_cast<int>(random() % 400);
            std::vector<ComRecord> records;
            for (int i = 0; i < nCount; ++i)
                records.push_back(MakeRecord(random() % 2 == 0 ? 9 : 10, random() % 260,
                                             static_cast<int>(random() % 3), 9, 10));
            text.AppendRecords(records.data(), nCount);
            text.ShowText();
            if (nCount > 0) {
                last = records.back();
                bAny = true;
            }
        }
        ApplyUpdate(strWidget, text.TakeUpdate());
        const auto records = text.GetRecords();
        for (size_t i = 0; i < records.size(); ++i) {
            const int64_t nAt = text.GetWidgetPosition(i);
            ASSERT_GE(nAt, 0) << "step " << nStep << " record " << i;
            ASSERT_EQ(strWidget.substr(static_cast<size_t>(nAt),
                                       static_cast<size_t>(text.GetRenderLength(i))),
                      FormatValue(records[i].displayMode, records[i].value))
                << "step " << nStep << " record " << i << " of " << records.size();
        }
        if (bAny && !records.empty()) {
            EXPECT_EQ(records.back().value, last.value) << "step " << nStep;
        }
    }
}

// A selection in the text is a stretch of time over both lines, whichever
// line each end lies in.
TEST(ComEditText, SelectionTakesTheRecordsOfItsColumnsInBothLines) {
    ComEditText text;
    text.SetLineChars(80);
    // Line 1: "Com 1: A B  ", line 2: "Com 2:  x  y" in ASCII, one column each.
    const ComRecord records[] = {MakeRecord(1, 'A'), MakeRecord(2, 'x'), MakeRecord(1, 'B'),
                                 MakeRecord(2, 'y')};
    text.AppendRecords(records, 4);
    text.ShowText();
    std::string strWidget;
    ApplyUpdate(strWidget, text.TakeUpdate());
    ASSERT_EQ(strWidget, "Com 1: A B \nCom 2:  x y");
    const int64_t nLine2 = 12;
    struct {
        int64_t nBegin;
        int64_t nEnd;
        std::vector<int> expected;
    } const kCases[] = {
        {7, 8, {0}},                     // A alone
        {7, 10, {0, 1, 2}},              // A to B in line 1 takes x between
        {7, nLine2 + 9, {0, 1}},         // from A down to x
        {9, nLine2 + 9, {1, 2}},         // from x up to B, later in time
        {9, nLine2 + 8, {0, 1, 2}},      // from the blank below A up to B
        {nLine2 + 10, nLine2 + 11, {3}}, // y alone
        {0, 7, {}},                      // the label only
    };
    for (const auto& c : kCases)
        EXPECT_EQ(text.GetRecordsIn(c.nBegin, c.nEnd), c.expected) << c.nBegin << ".." << c.nEnd;
}

} // namespace
