/*
 * Lays out capture records page by page on a canvas, as table rows or as two-line blocks. A job
 * runs from BeginPrintJob through one PrintPage per page to EndPrintJob, and m_nCursor, the index
 * of the next record, carries over between pages. PrintPage clears m_bContinue when it meets the
 * end of the records or gets no further on a page. The records are fetched anew through m_records
 * at each step, so the end can move while the job runs.
 */
#include "ui/print/ComPrintJob.h"

#include "core/MessageText.h"
#include "core/PortLinePair.h"
#include "core/RecordTableText.h"
#include "records/ValueCodes.h"

#include <cstdint>

ComPrintJob::CGeometry ComPrintJob::ComputeGeometry(const CPrintCanvas::CMetrics& metrics) {
    CGeometry geometry;
    geometry.nWidth = metrics.nWidth;
    geometry.nBottom = metrics.nHeight - 10;
    geometry.nLineHeight = metrics.nCharHeight + metrics.nLeading;
    // 95 % of the width in whole device units, then whole characters.
    const int nUsable = static_cast<int>(metrics.nWidth * 0.95);
    // A width of 4800 with characters 43 wide gives 4560 / 43 = 106 characters. A character width
    // of zero gives 0, which PrintBlock refuses.
    geometry.nLineChars = metrics.nAveCharWidth > 0 ? nUsable / metrics.nAveCharWidth : 0;
    return geometry;
}

ComPrintJob::ComPrintJob(std::function<std::span<const ComRecord>()> records)
    : m_records(std::move(records)) {}

bool ComPrintJob::HasRecordsToPrint() const {
    return !m_records().empty();
}

void ComPrintJob::BeginPrintJob(std::string strTitle, std::string strPageFormat) {
    m_strTitle = std::move(strTitle);
    m_strPageFormat = std::move(strPageFormat);
    m_bContinue = true;
    m_bPrinting = true;
    m_nCursor = 0;
    m_nPages = 0;
}

void ComPrintJob::EndPrintJob() {
    m_bPrinting = false;
}

void ComPrintJob::PrintPage(CPrintCanvas& canvas, unsigned nPage, int nLayout) {
    const CGeometry geometry = ComputeGeometry(canvas.GetMetrics());
    m_nPages = nPage;

    canvas.DrawText(0, 10, m_strTitle, false);
    const std::string strPage = FormatMessageText(m_strPageFormat, {std::to_string(nPage)});
    // The width as the platform reported it: 16 bits, signed.
    const int nPageWidth = static_cast<int16_t>(canvas.GetTextWidth(strPage) & 0xFFFF);
    canvas.DrawText(geometry.nWidth - nPageWidth - 10, 10, strPage, false);

    const int nCursorBefore = m_nCursor;
    // The title stands at 10, so one blank line separates it from the first record.
    int nY = 2 * geometry.nLineHeight + 10;
    // Room for two lines is asked for in the table layout too. With a line height of 80 and a
    // bottom of 6590, the last row or block starts at 6410.
    while (nY + 2 * geometry.nLineHeight < geometry.nBottom) {
        if (m_nCursor >= static_cast<int>(m_records().size())) {
            m_bContinue = false;
            return;
        }
        m_bContinue = true;
        if (nLayout == kLayoutTable) {
            if (!PrintTableLine(canvas, nY))
                break;
            nY += geometry.nLineHeight;
        } else {
            if (!PrintBlock(canvas, nY, geometry))
                break;
            nY += 2 * geometry.nLineHeight;
        }
    }
    // A page that took no record, being too short or too narrow, ends the job; the next one would
    // fare no better and the pages would never stop.
    if (m_nCursor == nCursorBefore)
        m_bContinue = false;
}

bool ComPrintJob::PrintTableLine(CPrintCanvas& canvas, int nY) {
    const std::span<const ComRecord> records = m_records();
    if (m_nCursor >= static_cast<int>(records.size()))
        return false;
    const ComRecord& record = records[static_cast<size_t>(m_nCursor)];
    canvas.DrawText(0, nY, BuildTableLine(record, m_nCursor), IsLineEvent(record.value));
    ++m_nCursor;
    return true;
}

bool ComPrintJob::PrintBlock(CPrintCanvas& canvas, int nY, const CGeometry& geometry) {
    const std::span<const ComRecord> records = m_records();
    if (m_nCursor >= static_cast<int>(records.size()) || geometry.nLineChars <= 0)
        return false;
    const CPortLinePair pair = BuildPortLinePair(records, static_cast<size_t>(m_nCursor),
                                                 static_cast<size_t>(geometry.nLineChars));
    // A pair that takes up no record would leave the cursor where it is and repeat the same block
    // down the page.
    if (pair.nNext == static_cast<size_t>(m_nCursor))
        return false;
    PrintBlockLine(canvas, nY, pair.strFirst, pair, true);
    PrintBlockLine(canvas, nY + geometry.nLineHeight, pair.strSecond, pair, false);
    m_nCursor = static_cast<int>(pair.nNext);
    return true;
}

void ComPrintJob::PrintBlockLine(CPrintCanvas& canvas, int nY, const std::string& strLine,
                                 const CPortLinePair& pair, bool bFirst) {
    // Runs of regular and bold text, each placed where the whole line's
    // text would put it.
    size_t nDone = 0;
    const auto draw = [&](size_t nEnd, bool bBold) {
        if (nEnd <= nDone)
            return;
        // The offset is the width of all text before the run, measured by GetTextWidth whether or
        // not parts of it were drawn bold.
        canvas.DrawText(canvas.GetTextWidth(strLine.substr(0, nDone)), nY,
                        strLine.substr(nDone, nEnd - nDone), bBold);
        nDone = nEnd;
    };
    // In a line of 10 characters with a mark at column 4 of length 2, columns 0 to 3 are drawn
    // regular, 4 and 5 bold, and 6 to 9 regular by the last call. The marks must come in rising
    // column order, as draw skips what lies before nDone.
    for (const CPortLinePair::CMark& mark : pair.lineEvents) {
        if (mark.bFirst != bFirst)
            continue;
        draw(mark.nColumn, false);
        draw(mark.nColumn + mark.nLength, true);
    }
    draw(strLine.size(), false);
}
