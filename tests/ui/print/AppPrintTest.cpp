// Print, Print Setup and Print Preview of the running program, through the
// real dialogs on Qt's offscreen platform: a PDF printer chosen in the print
// dialog, the page layout changed in the page setup dialog, the pages the
// preview shows, and the box of an empty table.
#include "tests/support/AppTestSupport.h"

#include "core/CCaptureHost.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"
#include "tests/support/PrintTestSupport.h"
#include "ui/print/CPrintCommands.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Answers each modal window as a user would: the print dialog with OK, the
// page setup dialog with landscape and OK, the preview by reading its page
// count and closing it, a message box by noting it and closing it.
class CDialogDriver {
  public:
    CDialogDriver() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }

    QStringList m_boxes;
    QString m_strBoxTitle;
    bool m_bBoxHasIcon = false;
    int m_nPrintDialogs = 0;
    bool m_bPageRangeOffered = true;
    int m_nSetupDialogs = 0;
    int m_nPreviewPages = -1;
    // Runs once the print dialog has been answered, before the job starts.
    std::function<void()> m_onPrintAccepted;

  private:
    void Answer() {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
            m_boxes << pBox->text();
            m_strBoxTitle = pBox->windowTitle();
            m_bBoxHasIcon = pBox->icon() != QMessageBox::NoIcon;
            pBox->close();
        } else if (auto* pPrint = qobject_cast<QPrintDialog*>(pModal)) {
            ++m_nPrintDialogs;
            m_bPageRangeOffered = pPrint->testOption(QAbstractPrintDialog::PrintPageRange);
            pPrint->accept();
            if (m_onPrintAccepted)
                m_onPrintAccepted();
        } else if (auto* pSetup = qobject_cast<QPageSetupDialog*>(pModal)) {
            ++m_nSetupDialogs;
            for (QRadioButton* pRadio : pSetup->findChildren<QRadioButton*>())
                if (pRadio->objectName() == QLatin1String("landscape"))
                    pRadio->click();
            pSetup->accept();
        } else if (auto* pPreview = qobject_cast<QPrintPreviewDialog*>(pModal)) {
            auto* pWidget = pPreview->findChild<QPrintPreviewWidget*>();
            m_nPreviewPages = pWidget != nullptr ? pWidget->pageCount() : -1;
            pPreview->close();
        } else if (pModal != nullptr) {
            pModal->close();
        }
    }

    QTimer m_timer;
};

class AppPrintTest : public ::testing::Test {
  protected:
    // The program stopped, in a layout, with nRecords taken in.
    void Start(const std::string& strLayout, int nRecords) {
        m_dir.WriteFile("VOMAR.INI",
                        TestSettings("/nonexistent/a", "/nonexistent/b",
                                     "Sprache=English\nStop-Modus=1\nDarstellung=" + strLayout));
        m_pApp = std::make_unique<CVomarApp>(m_dir.Path(), m_dir.SettingsPath());
        ASSERT_TRUE(m_pApp->InitInstance({"-Embedding"}));
        for (int i = 0; i < nRecords; ++i)
            Frame().OnReceivedChar(ReceivedChar{static_cast<uint8_t>(1 + i % 2), 0x41 + i % 26,
                                                Frame().GetTimeStamp()});
        ASSERT_EQ(Frame().GetCount(), nRecords);
        // The print dialog offers printing to this file.
        QPrinter& printer = Frame().GetPrintCommands()->GetPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(m_dir.File("capture.pdf")));
    }
    CMainFrame& Frame() { return *m_pApp->m_pMainFrame; }
    void Command(int nId) {
        QAction* pAction = Frame().FindCommand(nId);
        ASSERT_NE(pAction, nullptr) << nId;
        ASSERT_TRUE(pAction->isEnabled()) << nId;
        pAction->trigger();
    }
    QString PrintedText() {
        return RunTool(QStringLiteral("pdftotext"),
                       {"-layout", QString::fromStdString(m_dir.File("capture.pdf")), "-"});
    }

    CTestApplication m_application;
    CScratchDir m_dir;
    CDialogDriver m_driver;
    std::unique_ptr<CVomarApp> m_pApp;
};

} // namespace

TEST_F(AppPrintTest, PrintDialogPrintsTheTableOfTheCurrentBuffer) {
    Start("Vertikal", 3);
    Command(ID_FILE_PRINT);
    EXPECT_EQ(m_driver.m_nPrintDialogs, 1);
    // Pages are counted as they print: no range of them to offer.
    EXPECT_FALSE(m_driver.m_bPageRangeOffered);
    EXPECT_TRUE(m_driver.m_boxes.isEmpty()) << m_driver.m_boxes.join("|").toStdString();
    const QStringList lines = PrintedText().split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith("Page 1"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[1 + i].startsWith(QStringLiteral("0000%1 ").arg(i)))
            << lines[1 + i].toStdString();
    EXPECT_TRUE(lines[1].contains(QRegularExpression(" 1 A +41 +Absolut$")))
        << lines[1].toStdString();
    // The printer keeps the fixed device space after the dialog.
    EXPECT_EQ(Frame().GetPrintCommands()->GetPrinter().resolution(), CPrintCommands::kResolution);
}

TEST_F(AppPrintTest, EmptyTableSaysSoAndStartsNoJobWhileEmptyTextPrintsTheHeader) {
    Start("Vertikal", 0);
    Command(ID_FILE_PRINT);
    Command(ID_FILE_PRINT_PREVIEW);
    ASSERT_EQ(m_driver.m_boxes.size(), 2);
    const QString strNothing = QString::fromStdString(
        Win1252ToUtf8(m_pApp->m_languageModule.LoadString(IDS_PRINT_NOTHING)));
    EXPECT_EQ(m_driver.m_boxes[0], strNothing);
    EXPECT_EQ(m_driver.m_strBoxTitle, QStringLiteral("Vomar"));
    EXPECT_FALSE(m_driver.m_bBoxHasIcon);
    EXPECT_EQ(m_driver.m_nPrintDialogs, 0);
    EXPECT_EQ(m_driver.m_nPreviewPages, -1);

    m_pApp.reset();
    m_driver.m_boxes.clear();
    Start("Horizontal", 0);
    Command(ID_FILE_PRINT);
    EXPECT_TRUE(m_driver.m_boxes.isEmpty());
    const QString strText = PrintedText();
    EXPECT_EQ(strText.count('\f'), 1) << "one page";
    EXPECT_EQ(strText.split('\n', Qt::SkipEmptyParts).size(), 2) << strText.toStdString();
}

TEST_F(AppPrintTest, PreviewShowsThePagesThePrintoutHas) {
    Start("Vertikal", 200);
    Command(ID_FILE_PRINT);
    const int nPages = static_cast<int>(PrintedText().count('\f'));
    ASSERT_GE(nPages, 2);
    Command(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(m_driver.m_nPreviewPages, nPages);
}

TEST_F(AppPrintTest, PrintSetupChangesThePageOfTheNextPrintout) {
    Start("Horizontal", 40);
    Command(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(m_driver.m_nSetupDialogs, 1);
    QPrinter& printer = Frame().GetPrintCommands()->GetPrinter();
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.resolution(), CPrintCommands::kResolution);
    Command(ID_FILE_PRINT);
    const QString strInfo =
        RunTool(QStringLiteral("pdfinfo"), {QString::fromStdString(m_dir.File("capture.pdf"))});
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
    const QRegularExpressionMatch match = size.match(strInfo);
    ASSERT_TRUE(match.hasMatch()) << strInfo.toStdString();
    EXPECT_GT(match.captured(1).toDouble(), match.captured(2).toDouble()) << "landscape";
    EXPECT_TRUE(PrintedText().contains(QStringLiteral("Com1: 41    43    45"))) << "blocks";
}

TEST_F(AppPrintTest, WindowKeepsHandlingEventsBetweenPages) {
    Start("Vertikal", 2000);
    // A task the capture posts as the job starts is handled before the job
    // ends.
    bool bRanDuringJob = false;
    m_driver.m_onPrintAccepted = [this, &bRanDuringJob] {
        Frame().PostToUi([this, &bRanDuringJob] {
            bRanDuringJob = Frame().GetPrintCommands()->GetJob().IsPrinting();
        });
    };
    Command(ID_FILE_PRINT);
    EXPECT_TRUE(bRanDuringJob);
    EXPECT_FALSE(Frame().GetPrintCommands()->GetJob().IsPrinting());
}
