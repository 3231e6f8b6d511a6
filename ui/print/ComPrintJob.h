#pragma once
#include "records/ComRecord.h"
#include "ui/views/PrintLayout.h"

#include <functional>
#include <span>
#include <string>

struct CPortLinePair;

// The printer side of a page, in device units: what a page is drawn on. The
// job draws through it, so a test can record a page exactly and the real
// job draws with a QPainter on the printer.
class CPrintCanvas {
  public:
    // The drawing rectangle of a page and the print font's metrics.
    struct CMetrics {
        int nWidth = 0;
        int nHeight = 0;
        int nCharHeight = 0; // ascent plus descent
        int nLeading = 0;    // the font's external leading
        int nAveCharWidth = 0;
    };

    virtual ~CPrintCanvas() = default;
    virtual CMetrics GetMetrics() const = 0;
    // Width of Windows-1252 text in the print font.
    virtual int GetTextWidth(const std::string& strText) const = 0;
    // Draws Windows-1252 text with its top left corner at (nX, nY); bold
    // sets line events apart.
    virtual void DrawText(int nX, int nY, const std::string& strText, bool bBold) = 0;
};

// The print operations and print state both views share, one job at a
// time. The job prints the current capture buffer from its first record
// on, page by page until a page finds none left; the buffer and its count
// are read anew for every line, so records the capture adds meanwhile are
// printed when the job reaches them.
class ComPrintJob {
  public:
    static constexpr int kLayoutTable = kPrintLayoutTable;
    static constexpr int kLayoutBlocks = kPrintLayoutBlocks;

    // Page geometry in device units, from the canvas's metrics.
    struct CGeometry {
        int nWidth = 0;      // W
        int nBottom = 0;     // L: records stop before it
        int nLineHeight = 0; // LH
        int nLineChars = 0;  // C: a block line stays below it
    };
    static CGeometry ComputeGeometry(const CPrintCanvas::CMetrics& metrics);

    // records gives the current capture buffer as it is now.
    explicit ComPrintJob(std::function<std::span<const ComRecord>()> records);

    bool HasRecordsToPrint() const;
    // Starts a job: the header's left text and the page number's printf
    // format (one unsigned), cursor at the first record.
    void BeginPrintJob(std::string strTitle, std::string strPageFormat);
    // Whether another page follows.
    bool PrepareNextPage() const { return m_bContinue; }
    // Prints page nPage (from 1) in nLayout. A page that cannot take one
    // record while records remain (too short for the header and a line, or
    // too narrow for a label and one rendering) ends the job: every further
    // page would be the same.
    void PrintPage(CPrintCanvas& canvas, unsigned nPage, int nLayout);
    void EndPrintJob();

    bool IsPrinting() const { return m_bPrinting; }
    int GetCursor() const { return m_nCursor; }
    // Pages of the current or the last job.
    unsigned GetPages() const { return m_nPages; }

  private:
    // One record's table line or one block at y; false when nothing was
    // left or nothing fitted.
    bool PrintTableLine(CPrintCanvas& canvas, int nY);
    bool PrintBlock(CPrintCanvas& canvas, int nY, const CGeometry& geometry);
    // One line of a block, its line events' renderings in bold.
    static void PrintBlockLine(CPrintCanvas& canvas, int nY, const std::string& strLine,
                               const CPortLinePair& pair, bool bFirst);

    std::function<std::span<const ComRecord>()> m_records;
    std::string m_strTitle;
    std::string m_strPageFormat;
    bool m_bContinue = false;
    bool m_bPrinting = false;
    int m_nCursor = 0;
    unsigned m_nPages = 0;
};
