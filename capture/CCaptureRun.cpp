/*
 * Turns the controller's growing record buffer into counts, log lines, frames and, at the end, two
 * files. m_nSeen marks how far into the current buffer Follow has got; each call hands the records
 * past that mark first to the log, then to the frame output. ShowStatus prints the totals Follow
 * keeps, while WriteFiles reads the buffer afresh and does not depend on m_nSeen. Log writing
 * stops for good at the first failure or when the grace after the end request runs out, and
 * ReportLog then tells which it was.
 */
#include "capture/CCaptureRun.h"

#include "capture/CHeadlessHost.h"
#include "capture/CPcapngOutput.h"
#include "core/CCaptureControl.h"
#include "core/CaptureFile.h"
#include "core/LogFile.h"
#include "core/MessageText.h"
#include "render/TimeFormat.h"
#include "settings/CSettings.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <span>
#include <unistd.h>

namespace {

constexpr auto kStatusInterval = std::chrono::milliseconds(250);
// Log lines per write: large writes, a bounded block, and a look at the end
// request between blocks.
constexpr int kLogBlockRecords = 4096;

void ReportFileError(const CCaptureFileError& error) {
    const char* pStage =
        error.m_eStage == CCaptureFileError::Open ? "cannot be created" : "cannot be written";
    std::fprintf(stderr, "vomar-capture: %s %s: %s\n", error.m_strPath.c_str(), pStage,
                 SystemReason(static_cast<uint32_t>(error.m_nError), false).c_str());
}

} // namespace

// A negative descriptor leaves m_pLog null, which Follow and ReportLog take as no log wanted. The
// status clock starts here, so the first line that is not final waits a full interval.
CCaptureRun::CCaptureRun(CCaptureControl& capture, CHeadlessHost& host, int nLogFd,
                         std::FILE* pStatus, std::function<bool()> endRequested)
    : m_capture(capture), m_host(host),
      m_pLog(nLogFd >= 0 ? std::make_unique<CLogOutput>(nLogFd) : nullptr), m_pStatus(pStatus),
      m_endRequested(std::move(endRequested)), m_lastStatus(Clock::now()) {}

void CCaptureRun::Follow() {
    // Taken before the records: each stamped before it is stored by now,
    // or on its way behind the lag.
    const int64_t llNow = m_capture.GetRunTicks();
    if (m_pFrames)
        m_capture.DrainIntake();
    // A trigger's start begins the capture again in the other buffer.
    if (m_host.TakeCleared() || m_capture.GetCount() < m_nSeen) {
        // TakeCleared stands first in the test so that its flag is used up either way: left set,
        // it would make the next call start over and log the same records twice. The count alone
        // is not enough, as the new buffer may already hold more than m_nSeen. The totals per port
        // run on.
        m_nSeen = 0;
        if (m_pFrames)
            m_pFrames->Restart();
    }
    const ComRecord* pRecords = m_capture.GetCurrentBuffer();
    const int nCount = m_capture.GetCount();
    const int nFirstPort = m_capture.GetSettings().m_nFirstPort;
    for (int i = m_nSeen; i < nCount; ++i) {
        const ComRecord& record = pRecords[i];
        ++m_llRecords[record.port == nFirstPort ? 0 : 1];
        if (record.value > 255)
            ++m_llEvents;
    }
    if (m_pLog)
        LogRecords(m_nSeen, nCount);
    if (m_pFrames) {
        m_pFrames->Add(std::span(pRecords + m_nSeen, static_cast<size_t>(nCount - m_nSeen)));
        // Multiplied before dividing to keep the precision: at 1,000,000 ticks a second, 100 ms
        // become 100,000 ticks. The new records are added before this, so silence is judged with
        // them in their frames.
        const int64_t llLag = CounterFrequency() * kFrameCloseLag.count() / 1000;
        m_pFrames->CloseIdle(llNow - llLag);
    }
    m_nSeen = nCount;
}

void CCaptureRun::LogRecords(int nFrom, int nTo) {
    const ComRecord* pRecords = m_capture.GetCurrentBuffer();
    const CLogOutput::Deadline deadline = [this] { return LogDeadline(); };
    for (int nBlock = nFrom; nBlock < nTo; nBlock += kLogBlockRecords) {
        const int nEnd = std::min(nTo, nBlock + kLogBlockRecords);
        // Once the log has failed or is given up, a later line would leave
        // a gap in it: what follows is only counted.
        if (m_llNotLogged > 0 || m_pLog->GetError() != 0 || Clock::now() >= LogDeadline()) {
            // With 10,000 records and the stop found at the second block, nBlock is 4096 and 5904
            // are added.
            m_llNotLogged += nTo - nBlock;
            return;
        }
        m_strBlock.clear();
        AppendLogLines(m_strBlock, pRecords + nBlock, nEnd - nBlock, CounterFrequency());
        const size_t nWritten = m_pLog->Write(m_strBlock, deadline);
        // Write returns whole lines only, so the rest starts at a record's line. If 4000 of the
        // first 4096 lines of 10,000 got out, 96 newlines remain and 5904 records follow: 6000 not
        // logged.
        if (nWritten < m_strBlock.size()) {
            // One line a record.
            m_llNotLogged += std::count(m_strBlock.begin() + static_cast<ptrdiff_t>(nWritten),
                                        m_strBlock.end(), '\n') +
                             (nTo - nEnd);
            return;
        }
    }
}

// The first call that finds the end asked for fixes m_endAsked, and later calls keep it, so the
// grace cannot stretch. Until then the maximum is returned bare, since adding the grace to it
// would overflow.
CCaptureRun::Clock::time_point CCaptureRun::LogDeadline() {
    if (m_endAsked == Clock::time_point::max() && m_endRequested && m_endRequested())
        m_endAsked = Clock::now();
    return m_endAsked == Clock::time_point::max() ? m_endAsked : m_endAsked + kLogGrace;
}

bool CCaptureRun::ReportLog() const {
    if (!m_pLog)
        return true;
    // Checked first because a failed write also leaves records counted as not logged; only one
    // message is given.
    if (m_pLog->GetError() != 0) {
        std::fprintf(stderr, "vomar-capture: the log on %s cannot be written: %s\n",
                     m_pLog->Name().c_str(),
                     SystemReason(static_cast<uint32_t>(m_pLog->GetError()), false).c_str());
        return false;
    }
    if (m_llNotLogged > 0) {
        std::fprintf(stderr,
                     "vomar-capture: the log on %s ends %lld records short of the capture: the "
                     "run ended before they were written\n",
                     m_pLog->Name().c_str(), static_cast<long long>(m_llNotLogged));
        return false;
    }
    return true;
}

void CCaptureRun::ShowStatus(bool bFinal) {
    if (!m_pStatus)
        return;
    const auto now = Clock::now();
    const double dSeconds = std::chrono::duration<double>(now - m_lastStatus).count();
    if (!bFinal && now - m_lastStatus < kStatusInterval)
        return;
    const int64_t llTotal = m_llRecords[0] + m_llRecords[1];
    // The final call keeps the last measured rate, as its own span may be too short to mean
    // anything. 5000 more records in 0.25 s give 20,000 records/s.
    if (dSeconds > 0 && !bFinal)
        m_dRate = static_cast<double>(llTotal - m_llLastTotal) / dSeconds;
    m_llLastTotal = llTotal;
    m_lastStatus = now;
    const CSettings& settings = m_capture.GetSettings();
    const double dFill = 100.0 * m_capture.GetCount() / m_capture.GetBufferSize();
    std::fprintf(
        m_pStatus,
        "\rCOM%d: %lld  COM%d: %lld  line events: %lld  %.0f records/s  buffer %.1f%%\x1b[K",
        settings.m_nFirstPort, static_cast<long long>(m_llRecords[0]), settings.m_nSecondPort,
        static_cast<long long>(m_llRecords[1]), static_cast<long long>(m_llEvents), m_dRate, dFill);
    if (bFinal)
        std::fputc('\n', m_pStatus);
    std::fflush(m_pStatus);
}

bool CCaptureRun::WriteFiles(const std::string& strBase) const {
    const std::span<const ComRecord> records(m_capture.GetCurrentBuffer(),
                                             static_cast<size_t>(m_capture.GetCount()));
    CCaptureFileError error;
    if (WriteCaptureBinary(strBase + ".BIN", records, error) &&
        WriteCaptureText(strBase + ".TXT", records, error))
        return true;
    ReportFileError(error);
    return false;
}

bool CCaptureRun::CheckFiles(const std::string& strBase) {
    for (const char* pEnding : {".BIN", ".TXT"}) {
        const std::string strPath = strBase + pEnding;
        // Not blocking: a FIFO of that name without a reader is refused
        // rather than waited for.
        int nFd =
            ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
        const bool bMade = nFd >= 0;
        // Opened without O_CREAT or O_TRUNC, so an existing file keeps its contents. O_EXCL above
        // tells the two cases apart, so that only a file made here is removed below.
        if (!bMade && errno == EEXIST)
            nFd = ::open(strPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (nFd < 0) {
            ReportFileError({CCaptureFileError::Open, errno, strPath});
            return false;
        }
        ::close(nFd);
        if (bMade)
            ::unlink(strPath.c_str());
    }
    return true;
}
