#include "capture/CCaptureRun.h"

#include "capture/CHeadlessHost.h"
#include "core/CCaptureControl.h"
#include "core/CaptureFile.h"
#include "core/LogFile.h"
#include "core/MessageText.h"
#include "render/TimeFormat.h"
#include "settings/CSettings.h"

#include <span>

namespace {

constexpr auto kStatusInterval = std::chrono::milliseconds(250);
constexpr size_t kLogBlock = 1024 * 1024;
constexpr auto kLogInterval = std::chrono::milliseconds(100);

} // namespace

CCaptureRun::CCaptureRun(CCaptureControl& capture, CHeadlessHost& host, std::FILE* pLog,
                         std::FILE* pStatus)
    : m_capture(capture), m_host(host), m_pLog(pLog), m_pStatus(pStatus),
      m_lastStatus(Clock::now()), m_lastLogWrite(m_lastStatus) {}

void CCaptureRun::Follow(bool bFinal) {
    // A trigger's start begins the capture again in the other buffer.
    if (m_host.TakeCleared() || m_capture.GetCount() < m_nSeen)
        m_nSeen = 0;
    const ComRecord* pRecords = m_capture.GetCurrentBuffer();
    const int nCount = m_capture.GetCount();
    const int nFirstPort = m_capture.GetSettings().m_nFirstPort;
    for (int i = m_nSeen; i < nCount; ++i) {
        const ComRecord& record = pRecords[i];
        ++m_llRecords[record.port == nFirstPort ? 0 : 1];
        if (record.value > 255)
            ++m_llEvents;
    }
    if (m_pLog && nCount > m_nSeen)
        AppendLogLines(m_strBlock, pRecords + m_nSeen, nCount - m_nSeen, CounterFrequency());
    m_nSeen = nCount;
    // Lines go out in large blocks, and at least every few ticks, so a
    // reader of the pipe sees them soon.
    if (!m_pLog || m_bLogClosed || m_strBlock.empty())
        return;
    const auto now = Clock::now();
    if (!bFinal && m_strBlock.size() < kLogBlock && now - m_lastLogWrite < kLogInterval)
        return;
    m_lastLogWrite = now;
    if (std::fwrite(m_strBlock.data(), 1, m_strBlock.size(), m_pLog) != m_strBlock.size() ||
        std::fflush(m_pLog) != 0)
        m_bLogClosed = true;
    m_strBlock.clear();
}

void CCaptureRun::ShowStatus(bool bFinal) {
    if (!m_pStatus)
        return;
    const auto now = Clock::now();
    const double dSeconds = std::chrono::duration<double>(now - m_lastStatus).count();
    if (!bFinal && now - m_lastStatus < kStatusInterval)
        return;
    const int64_t llTotal = m_llRecords[0] + m_llRecords[1];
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
    const char* pStage =
        error.m_eStage == CCaptureFileError::Open ? "cannot be created" : "cannot be written";
    std::fprintf(stderr, "vomar-capture: %s %s: %s\n", error.m_strPath.c_str(), pStage,
                 SystemReason(static_cast<uint32_t>(error.m_nError), false).c_str());
    return false;
}
