// The print job's pages as drawn: every text with its position, on a page
// of chosen size with a font of fixed metrics (50 units high, 10 wide).
#include "records/ValueCodes.h"
#include "render/ValueFormat.h"
#include "tests/support/PrintTestSupport.h"
#include "ui/print/ComPrintJob.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CText {
    int nX;
    int nY;
    std::string strText;
    bool bBold = false;
};

class CRecordingCanvas : public CPrintCanvas {
  public:
    CRecordingCanvas(int nWidth, int nHeight) {
        m_metrics.nWidth = nWidth;
        m_metrics.nHeight = nHeight;
        m_metrics.nCharHeight = 46;
        m_metrics.nLeading = 4;
        m_metrics.nAveCharWidth = 10;
    }
    CMetrics GetMetrics() const override { return m_metrics; }
    int GetTextWidth(const std::string& strText) const override {
        return 10 * static_cast<int>(strText.size());
    }
    void DrawText(int nX, int nY, const std::string& strText, bool bBold) override {
        m_pages.back().push_back({nX, nY, strText, bBold});
    }

    CMetrics m_metrics;
    std::vector<std::vector<CText>> m_pages;
};

class PrintJobTest : public ::testing::Test {
  protected:
    // Runs a whole job the way the printer's page loop does; stops at
    // nMaxPages so a job that would not end fails instead of hanging.
    void Print(CRecordingCanvas& canvas, int nLayout, int nMaxPages = 50) {
        m_job.BeginPrintJob("Title", "Page %u");
        for (unsigned nPage = 1; m_job.PrepareNextPage(); ++nPage) {
            ASSERT_LE(nPage, static_cast<unsigned>(nMaxPages)) << "the job does not end";
            canvas.m_pages.emplace_back();
            m_job.PrintPage(canvas, nPage, nLayout);
            if (m_onPage)
                m_onPage(nPage);
        }
        m_job.EndPrintJob();
    }

    std::vector<ComRecord> m_records;
    std::function<void(unsigned)> m_onPage;
    ComPrintJob m_job{[this] { return std::span<const ComRecord>(m_records); }};
};

// Page 1000 by 1000: L = 990, LH = 50, the first body line at y = 110 and
// the last at 860 (860 + 100 < 990, 910 + 100 is not), so 16 table lines
// or 8 blocks a page.
constexpr int kLinesPerPage = 16;

} // namespace

TEST_F(PrintJobTest, GeometryFollowsTheFontAndTheDrawingRectangle) {
    const CRecordingCanvas canvas(1000, 800);
    const ComPrintJob::CGeometry geometry = ComPrintJob::ComputeGeometry(canvas.GetMetrics());
    EXPECT_EQ(geometry.nWidth, 1000);
    EXPECT_EQ(geometry.nBottom, 790);
    EXPECT_EQ(geometry.nLineHeight, 50);
    EXPECT_EQ(geometry.nLineChars, 95); // 950 / 10
    // 95 % truncated before the division: 0.95 * 1009 = 958.55 gives 95.
    CPrintCanvas::CMetrics metrics = canvas.GetMetrics();
    metrics.nWidth = 1009;
    EXPECT_EQ(ComPrintJob::ComputeGeometry(metrics).nLineChars, 95);
}

TEST_F(PrintJobTest, TableLinesFollowTheHeaderAndTheJobEndsAfterTheLastRecord) {
    m_records = {PrintRec(65, 1), PrintRec(66, 2), PrintRec(13, 1)};
    CRecordingCanvas canvas(1000, 1000);
    Print(canvas, ComPrintJob::kLayoutTable);
    ASSERT_EQ(canvas.m_pages.size(), 1u);
    const std::vector<CText>& page = canvas.m_pages[0];
    ASSERT_EQ(page.size(), 5u);
    EXPECT_EQ(page[0].strText, "Title");
    EXPECT_EQ(page[0].nX, 0);
    EXPECT_EQ(page[0].nY, 10);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(page[2 + i].strText.substr(0, 6), "0000" + std::to_string(i) + " ");
        EXPECT_EQ(page[2 + i].nX, 0);
        EXPECT_EQ(page[2 + i].nY, 110 + 50 * i);
    }
    EXPECT_EQ(m_job.GetCursor(), 3);
}

TEST_F(PrintJobTest, PageEndingOnTheLastRecordIsFollowedByAHeaderOnlyPage) {
    struct Case {
        int nRecords;
        size_t nPages;
        size_t nTextsOnLastPage;
    };
    const Case cases[] = {
        {kLinesPerPage - 1, 1, 2 + kLinesPerPage - 1},
        {kLinesPerPage, 2, 2},
        {2 * kLinesPerPage, 3, 2},
        {2 * kLinesPerPage + 1, 3, 3},
        {0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRecords);
        m_records.assign(static_cast<size_t>(c.nRecords), PrintRec(65, 1));
        CRecordingCanvas canvas(1000, 1000);
        Print(canvas, ComPrintJob::kLayoutTable);
        ASSERT_EQ(canvas.m_pages.size(), c.nPages);
        EXPECT_EQ(canvas.m_pages.back().size(), c.nTextsOnLastPage);
        // The page number on every page, its end 10 units before W.
        for (size_t n = 0; n < canvas.m_pages.size(); ++n) {
            const CText& number = canvas.m_pages[n][1];
            EXPECT_EQ(number.strText, "Page " + std::to_string(n + 1));
            EXPECT_EQ(number.nX + 10 * static_cast<int>(number.strText.size()), 1000 - 10);
            EXPECT_EQ(number.nY, 10);
        }
    }
}

TEST_F(PrintJobTest, BlockEndsBeforeEitherLineWouldReachTheLineLength) {
    // C = 95: labels of 6 and renderings of 3 take 29 records (a line of
    // 93); the 30th, which would make 96, starts the next block with the
    // labels of its own interfaces.
    m_records.assign(29, PrintRec(0x41, 1));
    m_records.push_back(PrintRec(0x42, 4, DISPLAY_HEX, 3, 4));
    CRecordingCanvas canvas(1000, 1000);
    Print(canvas, ComPrintJob::kLayoutBlocks);
    ASSERT_EQ(canvas.m_pages.size(), 1u);
    const std::vector<CText>& page = canvas.m_pages[0];
    ASSERT_EQ(page.size(), 6u);
    std::string strFirst = "Com1: ";
    for (int i = 0; i < 29; ++i)
        strFirst += "41 ";
    EXPECT_EQ(page[2].strText, strFirst);
    EXPECT_EQ(page[3].strText, "Com2: " + std::string(87, ' '));
    EXPECT_EQ(page[4].strText, "Com3:    ");
    EXPECT_EQ(page[5].strText, "Com4: 42 ");
    // Line 2 of a block one line height below line 1; blocks follow
    // without an empty line.
    EXPECT_EQ(page[3].nY - page[2].nY, 50);
    EXPECT_EQ(page[4].nY - page[3].nY, 50);
}

TEST_F(PrintJobTest, LineEventsPrintBoldInPlaceInBothLayouts) {
    // COM1: 41, a framing error, 42; COM2: a break between them.
    m_records = {PrintRec(0x41, 1), PrintRec(VALUE_FRAMING, 1), PrintRec(VALUE_BREAK, 2),
                 PrintRec(0x42, 1)};
    CRecordingCanvas blocks(1000, 1000);
    Print(blocks, ComPrintJob::kLayoutBlocks);
    ASSERT_EQ(blocks.m_pages.size(), 1u);
    std::vector<std::string> runs;
    for (const CText& text : blocks.m_pages[0])
        runs.push_back(std::to_string(text.nX) + (text.bBold ? " B " : " - ") + text.strText);
    // Each run stands where the whole line would put it (10 units a char).
    const std::vector<std::string> expected = {"0 - Title",
                                               "930 - Page 1",
                                               "0 - Com1: 41 ",
                                               "90 B !Frm!",
                                               "140 - " + std::string(5, ' ') + "42 ",
                                               "0 - Com2:    " + std::string(5, ' '),
                                               "140 B <BRK>",
                                               "190 - " + std::string(3, ' ')};
    EXPECT_EQ(runs, expected);

    CRecordingCanvas table(1000, 1000);
    Print(table, ComPrintJob::kLayoutTable);
    ASSERT_EQ(table.m_pages.size(), 1u);
    const std::vector<CText>& page = table.m_pages[0];
    ASSERT_EQ(page.size(), 6u);
    EXPECT_FALSE(page[2].bBold);
    EXPECT_TRUE(page[3].bBold);
    EXPECT_TRUE(page[4].bBold);
    EXPECT_FALSE(page[5].bBold);
}

TEST_F(PrintJobTest, EmptyCaptureInBlocksPrintsOneHeaderOnlyPage) {
    CRecordingCanvas canvas(1000, 1000);
    Print(canvas, ComPrintJob::kLayoutBlocks);
    ASSERT_EQ(canvas.m_pages.size(), 1u);
    EXPECT_EQ(canvas.m_pages[0].size(), 2u);
}

TEST_F(PrintJobTest, PageThatCannotTakeOneRecordEndsTheJob) {
    struct Case {
        const char* pszWhat;
        int nWidth;
        int nHeight;
        int nLayout;
    };
    const Case cases[] = {
        // 110 + 100 reaches L = 200 - 10.
        {"too short for a table line", 1000, 200, ComPrintJob::kLayoutTable},
        {"too short for a block", 1000, 200, ComPrintJob::kLayoutBlocks},
        // C = 76 / 10 = 7: a label of 6 and a rendering of 3 reach it.
        {"too narrow for a block", 80, 1000, ComPrintJob::kLayoutBlocks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        m_records.assign(5, PrintRec(0x41, 1));
        CRecordingCanvas canvas(c.nWidth, c.nHeight);
        Print(canvas, c.nLayout);
        ASSERT_EQ(canvas.m_pages.size(), 1u);
        EXPECT_EQ(canvas.m_pages[0].size(), 2u) << "the header alone";
        EXPECT_EQ(m_job.GetCursor(), 0);
    }
    // L = 211 takes one table line a page (110 + 100 is below it): two
    // records and the header-only page after the one that ended on the last.
    m_records.assign(2, PrintRec(0x41, 1));
    CRecordingCanvas canvas(1000, 221);
    Print(canvas, ComPrintJob::kLayoutTable);
    EXPECT_EQ(canvas.m_pages.size(), 3u);
}

TEST_F(PrintJobTest, RecordsTheCaptureAddsDuringTheJobArePrintedToo) {
    m_records.assign(kLinesPerPage, PrintRec(0x41, 1));
    m_onPage = [this](unsigned nPage) {
        if (nPage == 1)
            m_records.insert(m_records.end(), 3, PrintRec(0x42, 2));
    };
    CRecordingCanvas canvas(1000, 1000);
    Print(canvas, ComPrintJob::kLayoutTable);
    ASSERT_EQ(canvas.m_pages.size(), 2u);
    EXPECT_EQ(canvas.m_pages[1].size(), 5u);
    EXPECT_EQ(canvas.m_pages[1].back().strText.substr(0, 6), "00018 ");
}

TEST_F(PrintJobTest, ANewJobStartsAgainFromTheFirstRecord) {
    m_records.assign(3, PrintRec(0x41, 1));
    CRecordingCanvas first(1000, 1000), second(1000, 1000);
    Print(first, ComPrintJob::kLayoutTable);
    Print(second, ComPrintJob::kLayoutTable);
    ASSERT_EQ(second.m_pages.size(), 1u);
    EXPECT_EQ(second.m_pages[0].size(), 5u);
    EXPECT_EQ(second.m_pages[0][2].strText.substr(0, 6), "00000 ");
}
