#include "ui/print/CPrintCommands.h"

#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252Qt.h"
#include "res/ResourceIds.h"
#include "ui/views/ViewText.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <cerrno>

namespace {

// A page as the print job sees it: the paint rectangle of the device's page
// layout, the print font's metrics on the device, text drawn by its top.
class CPainterCanvas : public CPrintCanvas {
  public:
    CPainterCanvas(QPainter& painter, QPagedPaintDevice& device, const QFont& font)
        : m_painter(painter), m_device(device), m_font(font), m_boldFont(font),
          m_metrics(font, &device) {
        m_boldFont.setBold(true);
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
    }

    CMetrics GetMetrics() const override {
        const QRect rect = m_device.pageLayout().paintRectPixels(m_device.logicalDpiX());
        CMetrics metrics;
        metrics.nWidth = rect.width();
        metrics.nHeight = rect.height();
        metrics.nCharHeight = m_metrics.height();
        metrics.nLeading = m_metrics.leading();
        metrics.nAveCharWidth = m_metrics.averageCharWidth();
        return metrics;
    }

    int GetTextWidth(const std::string& strText) const override {
        return m_metrics.horizontalAdvance(ViewTextFromWin1252(strText));
    }

    void DrawText(int nX, int nY, const std::string& strText, bool bBold) override {
        // The mono face keeps its advance in bold, so runs stay in their columns.
        m_painter.setFont(bBold ? m_boldFont : m_font);
        m_painter.drawText(nX, nY + m_metrics.ascent(), ViewTextFromWin1252(strText));
    }

  private:
    QPainter& m_painter;
    QPagedPaintDevice& m_device;
    QFont m_font;
    QFont m_boldFont;
    QFontMetrics m_metrics;
};

} // namespace

CPrintCommands::CPrintCommands(QWidget* pParent, const CResourceModule& module, QString strAppName,
                               std::function<std::span<const ComRecord>()> records)
    : m_pParent(pParent), m_module(module), m_strAppName(std::move(strAppName)),
      m_pPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_job(std::move(records)) {
    m_pPrinter->setResolution(kResolution);
    m_pPrinter->setDocName(m_strAppName);
}

CPrintCommands::~CPrintCommands() = default;

bool CPrintCommands::CheckNothingToPrint(int nLayout) {
    // The table has nothing to show without records; the blocks print a
    // page with the header alone.
    if (nLayout != ComPrintJob::kLayoutTable || m_job.HasRecordsToPrint())
        return false;
    QMessageBox box(QMessageBox::NoIcon, m_strAppName,
                    ToQString(m_module.LoadString(IDS_PRINT_NOTHING)), QMessageBox::Ok, m_pParent);
    box.exec();
    return true;
}

void CPrintCommands::OnFilePrint(int nLayout) {
    if (m_job.IsPrinting() || CheckNothingToPrint(nLayout))
        return;
    QPrintDialog dialog(m_pPrinter.get(), m_pParent);
    // The pages are counted only as they are printed, so there is no range
    // of them to choose from.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    m_pPrinter->setPrintRange(QPrinter::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A printer chosen in the dialog may bring its own resolution.
    m_pPrinter->setResolution(kResolution);
    PrintPages(*m_pPrinter, nLayout);
}

void CPrintCommands::OnFilePrintSetup() {
    QPageSetupDialog dialog(m_pPrinter.get(), m_pParent);
    dialog.exec();
    m_pPrinter->setResolution(kResolution);
}

void CPrintCommands::OnFilePrintPreview(int nLayout) {
    if (m_job.IsPrinting() || CheckNothingToPrint(nLayout))
        return;
    CreatePreview(nLayout)->exec();
    m_pPrinter->setResolution(kResolution);
}

std::unique_ptr<QPrintPreviewDialog> CPrintCommands::CreatePreview(int nLayout) {
    auto pDialog = std::make_unique<QPrintPreviewDialog>(m_pPrinter.get(), m_pParent);
    QObject::connect(pDialog.get(), &QPrintPreviewDialog::paintRequested,
                     [this, nLayout](QPrinter* pPrinter) {
                         pPrinter->setResolution(kResolution);
                         PrintPages(*pPrinter, nLayout);
                     });
    return pDialog;
}

bool CPrintCommands::PrintPages(QPagedPaintDevice& device, int nLayout) {
    if (m_job.IsPrinting())
        return false;
    QPainter painter;
    errno = 0;
    if (!painter.begin(&device)) {
        const int nError = errno;
        const auto* pPrinter = dynamic_cast<const QPrinter*>(&device);
        if (pPrinter != nullptr && !pPrinter->outputFileName().isEmpty()) {
            QString strText = ToQString(m_module.LoadString(IDS_PRINT_FILE_FAILED));
            strText.replace(QStringLiteral("%1"), pPrinter->outputFileName());
            if (nError != 0)
                strText += QStringLiteral("\n\n") +
                           ToQString(SystemReason(static_cast<uint32_t>(nError), true));
            QMessageBox box(QMessageBox::Warning, m_strAppName, strText, QMessageBox::Ok,
                            m_pParent);
            box.exec();
        }
        return false;
    }
    CPainterCanvas canvas(painter, device, CreatePrintFont());
    m_job.BeginPrintJob(m_module.LoadString(IDS_PRINT_TITLE), m_module.LoadString(IDS_PRINT_PAGE));
    for (unsigned nPage = 1; m_job.PrepareNextPage(); ++nPage) {
        if (nPage > 1 && !device.newPage())
            break;
        m_job.PrintPage(canvas, nPage, nLayout);
        // The window repaints and the capture goes on between pages; a
        // command chosen meanwhile waits until the job is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    m_job.EndPrintJob();
    painter.end();
    return true;
}
