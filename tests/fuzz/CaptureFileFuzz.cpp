// Arbitrary bytes loaded as a capture file, every record rendered by each
// consumer of loaded records, and the capture written again. A record may
// carry any display mode, time base, port numbers, value or times.
#include "core/CaptureFile.h"
#include "core/CaptureRecordCheck.h"
#include "core/LogFile.h"
#include "render/TimeFormat.h"
#include "ui/print/ComPrintJob.h"
#include "ui/views/ComEditText.h"
#include "ui/views/ComListModel.h"
#include "ui/views/ViewText.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Every consumer that renders a single loaded record; a further consumer
// is one more call here.
void RenderRecord(const ComRecord& record, int64_t llFrequency, ComEditText& editText,
                  std::string& strLog, size_t& nChars) {
    for (int nColumn = 0; nColumn < ComListModel::kColumns; ++nColumn)
        nChars += ViewTextFromWin1252(ComListModel::FormatCell(record, nColumn)).size();
    editText.AppendRecords(&record, 1);
    AppendLogLine(strLog, record, llFrequency);
}

void Check(bool bHolds, const char* pszWhat) {
    if (!bHolds) {
        std::fprintf(stderr, "capture file fuzz: %s\n", pszWhat);
        std::abort();
    }
}

// A printer page of fixed metrics that counts what is drawn on it.
class CCountingCanvas : public CPrintCanvas {
  public:
    CCountingCanvas(int nWidth, int nHeight, size_t& nChars) : m_nChars(nChars) {
        m_metrics = {nWidth, nHeight, 72, 0, 43};
    }
    CMetrics GetMetrics() const override { return m_metrics; }
    int GetTextWidth(const std::string& strText) const override {
        return 43 * static_cast<int>(strText.size());
    }
    void DrawText(int, int, const std::string& strText, bool) override {
        m_nChars += strText.size();
    }

  private:
    CMetrics m_metrics;
    size_t& m_nChars;
};

// Prints every record in both layouts, on an A4 page at 600 dpi and on one
// too narrow for a block; each job must end.
void PrintRecords(const std::vector<ComRecord>& records, size_t& nChars) {
    ComPrintJob job([&] { return std::span<const ComRecord>(records); });
    for (const int nWidth : {4760, 400}) {
        for (const int nLayout : {ComPrintJob::kLayoutTable, ComPrintJob::kLayoutBlocks}) {
            CCountingCanvas canvas(nWidth, 6800, nChars);
            job.BeginPrintJob("Vomar", "Page %u");
            for (unsigned nPage = 1; job.PrepareNextPage(); ++nPage) {
                Check(nPage <= records.size() + 2, "the print job does not end");
                job.PrintPage(canvas, nPage, nLayout);
            }
            job.EndPrintJob();
        }
    }
}

// The bytes as a file, read back through the reader into a buffer of
// nCapacity records.
std::vector<ComRecord> LoadThroughFile(const uint8_t* pData, size_t nSize, size_t nCapacity) {
    std::vector<ComRecord> records(nCapacity);
    const int fd = ::memfd_create("capture", MFD_CLOEXEC);
    Check(fd >= 0, "no memory file");
    Check(::write(fd, pData, nSize) == static_cast<ssize_t>(nSize), "short write");
    CCaptureReadResult result;
    CCaptureFileError error;
    Check(ReadCaptureBinary("/proc/self/fd/" + std::to_string(fd), records, result, error),
          "read failed");
    ::close(fd);
    Check(result.nRecords == std::min(nCapacity, CaptureRecordCount(nSize)), "records stored");
    Check(result.nRecords + result.nLeftOut == CaptureRecordCount(nSize), "records left out");
    records.resize(result.nRecords);
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    // Both counter kinds: a high-resolution counter and milliseconds.
    const int64_t llFrequency = nSize % 2 ? 1000 : 1000000000;
    SetCounterFrequency(llFrequency);
    const std::vector<ComRecord> records =
        LoadThroughFile(pData, nSize, nSize == 0 ? 0 : CaptureRecordCount(nSize) - pData[0] % 2);

    ComEditText editText;
    editText.SetLineChars(120);
    std::string strLog;
    size_t nChars = 0;
    for (const ComRecord& record : records)
        RenderRecord(record, llFrequency, editText, strLog, nChars);
    editText.ShowText();
    PrintRecords(records, nChars);
    nChars += editText.GetControlText().size() + editText.TakeUpdate().strAppend.size();

    // Written again, the binary file decodes to the same records.
    std::string strBinary, strText;
    ProduceCaptureBinary(records, [&](std::string_view block) {
        strBinary += block;
        return true;
    });
    ProduceCaptureText(records, [&](std::string_view block) {
        strText += block;
        return true;
    });
    Check(strBinary.size() == records.size() * kComRecordSize, "binary size");
    std::vector<ComRecord> again(records.size());
    DecodeCaptureBytes(
        std::span(reinterpret_cast<const uint8_t*>(strBinary.data()), strBinary.size()), again);
    for (size_t i = 0; i < records.size(); ++i)
        Check(SameRecordFields(records[i], again[i]), "record changed by a second save");
    // No text line reaches the limit.
    size_t nLineStart = 0;
    for (size_t nEnd; (nEnd = strText.find("\r\n", nLineStart)) != std::string::npos;
         nLineStart = nEnd + 2)
        Check(nEnd - nLineStart < kCaptureTextLimit, "text line too long");
    Check(nLineStart == strText.size(), "text ends mid-line");

    // What a load keeps saves again under the labels of real interfaces.
    std::vector<ComRecord> kept = records;
    CDamagedRecords damaged;
    kept.resize(DropDamagedRecords(kept, llFrequency, damaged));
    Check(kept.size() + damaged.Total() == records.size(), "damaged records miscounted");
    std::string strKeptText;
    ProduceCaptureText(kept, [&](std::string_view block) {
        strKeptText += block;
        return true;
    });
    Check(strKeptText.find("Com-") == std::string::npos &&
              strKeptText.find("Com0:") == std::string::npos,
          "a kept record labelled with no interface");
    return nChars == 0 && !strLog.empty() ? 1 : 0;
}
