#pragma once
#include "ui/print/ComPrintJob.h"

#include <QString>
#include <memory>

class CResourceModule;
class QPagedPaintDevice;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

// Print, Print Setup and Print Preview on one printer kept for the session,
// in a fixed 600 dpi device space, so a print font 72 units high is 8.6 pt
// on every printer and in PDF output. The pages are laid out by the shared
// print job; the views only choose its layout.
class CPrintCommands {
  public:
    static constexpr int kResolution = 600;

    // pParent carries the dialogs and boxes; strAppName is the boxes'
    // caption; records gives the current capture buffer as it is now.
    CPrintCommands(QWidget* pParent, const CResourceModule& module, QString strAppName,
                   std::function<std::span<const ComRecord>()> records);
    ~CPrintCommands();
    CPrintCommands(const CPrintCommands&) = delete;
    CPrintCommands& operator=(const CPrintCommands&) = delete;

    // The print dialog, then the job. The table layout of an empty buffer
    // prints nothing and says so (IDS_PRINT_NOTHING).
    void OnFilePrint(int nLayout);
    // The printer's page and its settings.
    void OnFilePrintSetup();
    // The same pages in the preview dialog, which can print them too.
    void OnFilePrintPreview(int nLayout);

    // The preview dialog of nLayout's pages, not yet shown.
    std::unique_ptr<QPrintPreviewDialog> CreatePreview(int nLayout);

    // The whole job onto a printer or PDF device: every page, with events
    // other than user input handled between pages, so the window repaints
    // and the capture goes on. False when the device could not be started
    // (a message names it) or a job runs already.
    bool PrintPages(QPagedPaintDevice& device, int nLayout);

    QPrinter& GetPrinter() { return *m_pPrinter; }
    const ComPrintJob& GetJob() const { return m_job; }

  private:
    bool CheckNothingToPrint(int nLayout);

    QWidget* m_pParent;
    const CResourceModule& m_module;
    QString m_strAppName;
    std::unique_ptr<QPrinter> m_pPrinter;
    ComPrintJob m_job;
};
