// The real printing path: the print commands' page loop onto a PDF
// printer, read back with pdftotext -layout and pdffonts.
#include "platform/CResourceModule.h"
#include "render/ValueFormat.h"
#include "res/ResourceIds.h"
#include "tests/support/PrintTestSupport.h"
#include "ui/print/CPrintCommands.h"
#include "ui/views/ViewText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Prints capture records to PDF files and checks the text, fonts and positions that come out.
// SetUp loads the English module and sets the command object's own printer to PDF on A4 with 10 mm
// margins. A test fills m_records, which the command object reads through a callback, and calls
// the fixture's PrintPages, which prints one job to a file of its own and returns its pages as
// lines. PageNumberEnds reads the same file a second time for word positions.
QApplication& App() {
    // QApplication keeps references to argc and argv, so these are statics that outlive the call.
    static int argc = 1;
    static char szName[] = "PrintPdfTest";
    static char* argv[] = {szName, nullptr};
    static QApplication* pApp = new QApplication(argc, argv);
    return *pApp;
}

class PrintPdfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        App();
        const char* pDir = std::getenv("VOMAR_BIN_DIR");
        // Checked before the path is built, since constructing a std::string from a null pointer
        // is undefined.
        ASSERT_NE(pDir, nullptr);
        ASSERT_TRUE(m_module.Load(std::string(pDir) + "/English.DLL"));
        ASSERT_TRUE(m_dir.isValid());
        m_pCommands =
            std::make_unique<CPrintCommands>(nullptr, m_module, QStringLiteral("Vomar"), [this] {
                // The span is taken when the callback runs, so a test can change m_records between
                // jobs without rebuilding the command object.
                return std::span<const ComRecord>(m_records);
            });
        QPrinter& printer = m_pCommands->GetPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }

    // The pages of a job as pdftotext lays them out, each a list of lines.
    std::vector<QStringList> PrintPages(int nLayout) {
        QPrinter& printer = m_pCommands->GetPrinter();
        // A new name for each job, out1.pdf, out2.pdf and so on. The printer keeps it afterwards,
        // so tests find the last file through outputFileName().
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("out%1.pdf").arg(++m_nJobs)));
        // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in
        // this function.
        EXPECT_TRUE(m_pCommands->PrintPages(printer, nLayout));
        const QString strText =
            RunTool(QStringLiteral("pdftotext"), {"-layout", printer.outputFileName(), "-"});
        std::vector<QStringList> pages;
        QStringList texts = strText.split(QLatin1Char('\f'));
        // pdftotext ends each page with a form feed, so two pages "a\fb\f" split into three
        // pieces, the last one empty. An empty page before the end still counts.
        if (!texts.isEmpty() && texts.back().trimmed().isEmpty())
            texts.removeLast();
        for (const QString& strPage : texts) {
            QStringList lines = strPage.split(QLatin1Char('\n'));
            // Blank lines from the layout mode go, so an index into the list counts printed lines:
            // 0 is the header, 1 the first record.
            lines.removeAll(QString());
            pages.push_back(lines);
        }
        return pages;
    }

    // Where the last word of each page's top line ends, in points.
    static std::vector<double> PageNumberEnds(const QString& strPdf) {
        const QString strBoxes = RunTool(QStringLiteral("pdftotext"), {"-bbox", strPdf, "-"});
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\""));
        std::vector<double> ends;
        for (const QString& strPage : strBoxes.split(QStringLiteral("<page ")).mid(1)) {
            double dTop = 1e9, dEnd = 0;
            for (auto it = word.globalMatch(strPage); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                const double dY = match.captured(2).toDouble();
                // Words within half a point share a line. With tops 40, 30 and 30.3 and ends 100,
                // 80 and 200, the second word replaces the first as the top line, the third joins
                // it, and the result is 200.
                if (dY < dTop - 0.5) {
                    dTop = dY;
                    dEnd = match.captured(3).toDouble();
                } else if (dY < dTop + 0.5) {
                    dEnd = std::max(dEnd, match.captured(3).toDouble());
                }
            }
            ends.push_back(dEnd);
        }
        return ends;
    }

    static int CountRecordLines(const QStringList& lines) {
        // A record line starts with its five-digit number and a blank; the header does not, so it
        // is not counted.
        static const QRegularExpression line(QStringLiteral("^\\d{5} "));
        int n = 0;
        for (const QString& str : lines)
            n += line.match(str).hasMatch() ? 1 : 0;
        return n;
    }

    CResourceModule m_module;
    QTemporaryDir m_dir;
    std::vector<ComRecord> m_records;
    // Declared after the module and the records, so it is destroyed before them; its callback
    // refers to m_records.
    std::unique_ptr<CPrintCommands> m_pCommands;
    int m_nJobs = 0;
};

} // namespace

TEST_F(PrintPdfTest, TableLinesReadBackFromThePdf) {
    m_records = {PrintRec('A', 1, DISPLAY_ASCII), PrintRec(13, 2, DISPLAY_HEX),
                 PrintRec(0x42, 1, DISPLAY_PURE_HEX)};
    const std::vector<QStringList> pages = PrintPages(ComPrintJob::kLayoutTable);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList& lines = pages[0];
    // The header and three records. Fatal, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Vomar - capture of two serial lines"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("Page 1")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "00000    0:00:00.000    0:00:00.000 1 A     Absolut");
    EXPECT_EQ(lines[2], "00001    0:00:00.000    0:00:00.000 2 <CR > <CR > Absolut");
    EXPECT_EQ(lines[3], "00002    0:00:00.000    0:00:00.000 1 B     42    Absolut");

    // "Courier New" is Liberation Mono here, embedded in the file.
    const QString strFonts =
        RunTool(QStringLiteral("pdffonts"), {m_pCommands->GetPrinter().outputFileName()});
    EXPECT_TRUE(strFonts.contains(QStringLiteral("LiberationMono"))) << strFonts.toStdString();
}

TEST_F(PrintPdfTest, FullPageIsFollowedByAHeaderOnlyPageAndEveryPageIsNumberedAtTheRight) {
    // The lines one page holds, from a job that needs two pages.
    m_records.assign(200, PrintRec(0x41, 1));
    std::vector<QStringList> pages = PrintPages(ComPrintJob::kLayoutTable);
    ASSERT_GE(pages.size(), 2u);
    const int nPerPage = CountRecordLines(pages[0]);
    ASSERT_GT(nPerPage, 10);

    // Exactly one full page of records. The count is measured above because it depends on the font
    // and the paper.
    m_records.resize(static_cast<size_t>(nPerPage));
    pages = PrintPages(ComPrintJob::kLayoutTable);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(CountRecordLines(pages[0]), nPerPage);
    ASSERT_EQ(pages[1].size(), 1) << "the header alone";
    EXPECT_TRUE(pages[1][0].endsWith("Page 2"));

    // Ten pages and more: the page numbers of one and two digits end 10
    // device units (1.2 pt at 600 dpi) before the right edge of the
    // printable area, on every page.
    m_records.resize(static_cast<size_t>(nPerPage) * 10 + 1);
    pages = PrintPages(ComPrintJob::kLayoutTable);
    ASSERT_EQ(pages.size(), 11u);
    const QRectF printable = m_pCommands->GetPrinter().pageLayout().paintRect(QPageLayout::Point);
    const std::vector<double> ends = PageNumberEnds(m_pCommands->GetPrinter().outputFileName());
    ASSERT_EQ(ends.size(), 11u);
    for (size_t n = 0; n < ends.size(); ++n) {
        EXPECT_TRUE(pages[n][0].endsWith(QStringLiteral("Page %1").arg(n + 1)))
            << pages[n][0].toStdString();
        // The tolerance of 0.3 pt is 2.5 device units at 600 dpi, well below the width of a digit.
        EXPECT_NEAR(ends[n], printable.right() - 1.2, 0.3) << "page " << n + 1;
    }
    EXPECT_TRUE(pages.back()[1].startsWith(
        QStringLiteral("%1 ").arg(nPerPage * 10, 5, 10, QLatin1Char('0'))));
}

TEST_F(PrintPdfTest, BlockBreaksWhereALineWouldReachTheLineLength) {
    // The line length of the page: 95 % of its width in characters of the
    // print font on the printer.
    QPrinter& printer = m_pCommands->GetPrinter();
    const int nWidth = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    const int nChars = static_cast<int>(nWidth * 0.95) /
                       QFontMetrics(CreatePrintFont(), &printer).averageCharWidth();
    // The line must stay below nChars, hence the 1. With nChars 90, (90 - 7) / 3 gives 27
    // renderings and 6 + 81 = 87 characters; a 28th would reach 90.
    const int nFit = (nChars - 1 - 6) / 3; // "Com1: " and renderings of 3
    ASSERT_GT(nFit, 10);
    m_records.assign(static_cast<size_t>(nFit) + 1, PrintRec(0x41, 1));
    // The last of the nFit + 1 records moves to port 2, so port 1 fills its line exactly and the
    // next byte needs a new block.
    m_records.back() = PrintRec(0x42, 2);
    const std::vector<QStringList> pages = PrintPages(ComPrintJob::kLayoutBlocks);
    ASSERT_EQ(pages.size(), 1u);
    // The header and two blocks of two lines. Both ports break together, so each block has one
    // line without bytes.
    ASSERT_EQ(pages[0].size(), 5);
    QString strFirst = QStringLiteral("Com1:");
    for (int i = 0; i < nFit; ++i)
        strFirst += QStringLiteral(" 41");
    EXPECT_EQ(pages[0][1], strFirst);
    EXPECT_EQ(pages[0][2], QStringLiteral("Com2:"));
    EXPECT_EQ(pages[0][3], QStringLiteral("Com1:"));
    EXPECT_EQ(pages[0][4], QStringLiteral("Com2: 42"));
}

TEST_F(PrintPdfTest, PageTooShortOrTooNarrowForOneRecordEndsTheJobAfterOnePage) {
    QPrinter& printer = m_pCommands->GetPrinter();
    // A strip of paper 5 mm high: the header, no room for a record.
    printer.setPageSize(QPageSize(QSizeF(100, 25), QPageSize::Millimeter));
    m_records.assign(5, PrintRec(0x41, 1));
    std::vector<QStringList> pages = PrintPages(ComPrintJob::kLayoutTable);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(CountRecordLines(pages[0]), 0);
    // A column 12 mm wide: not a label and one rendering.
    printer.setPageSize(QPageSize(QSizeF(32, 200), QPageSize::Millimeter));
    pages = PrintPages(ComPrintJob::kLayoutBlocks);
    ASSERT_EQ(pages.size(), 1u);
    for (const QString& strLine : pages[0])
        EXPECT_FALSE(strLine.contains(QStringLiteral("Com"))) << strLine.toStdString();
}

TEST_F(PrintPdfTest, FileThatCannotBeWrittenIsNamedWithTheReason) {
    m_records = {PrintRec(0x41, 1)};
    QPrinter& printer = m_pCommands->GetPrinter();
    // Set directly, and the command object called directly below, because the fixture's PrintPages
    // would choose another name and expect success.
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("no/such/dir/out.pdf")));
    QStringList texts;
    // The message box blocks PrintPages in its own event loop. The timer still fires there, notes
    // the text and closes the box; without it the test would hang.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&texts] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << pBox->text();
            pBox->close();
        }
    });
    closer.start(20);
    EXPECT_FALSE(m_pCommands->PrintPages(printer, ComPrintJob::kLayoutTable));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(printer.outputFileName())) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("No such file"))) << texts[0].toStdString();
}
