#pragma once
#include "capture/CLogOutput.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

class CCaptureControl;
class CHeadlessHost;
class CPcapngOutput;

// What vomar-capture does with the records the controller stores: counts
// them per port, streams their log lines, shows the status line and writes
// the capture files at the end. Runs on the user-interface thread.
class CCaptureRun {
  public:
    // nLogFd < 0: no log lines. endRequested says whether the run has been
    // asked to end (a signal, the duration over): from then on the log gets
    // at most kLogGrace more, so a log that lags behind a flood cannot hold
    // the end up.
    CCaptureRun(CCaptureControl& capture, CHeadlessHost& host, int nLogFd, std::FILE* pStatus,
                std::function<bool()> endRequested);

    static constexpr std::chrono::milliseconds kLogGrace{1000};
    // How far behind the clock a frame is closed for the line's silence: a
    // record stamped by a reader reaches this thread a moment later, and
    // must not find its frame closed.
    static constexpr std::chrono::milliseconds kFrameCloseLag{100};

    // The frames' output, which Follow feeds from then on; null for none.
    void SetFrameOutput(CPcapngOutput* pFrames) { m_pFrames = pFrames; }

    // Takes the records stored since the last call and writes their log
    // lines and their frames; frames whose line has since gone quiet close.
    void Follow();
    // The status line, at most a few times a second unless bFinal; the
    // final one ends the line.
    void ShowStatus(bool bFinal);

    // Whether NAME.BIN and NAME.TXT can be made, before the capture starts;
    // false after the message WriteFiles would give. Creates nothing that
    // stays: a file that was missing is removed again, one that exists is
    // left as it was.
    static bool CheckFiles(const std::string& strBase);
    // NAME.BIN and NAME.TXT from the whole capture; false after a message
    // naming the file and the reason.
    bool WriteFiles(const std::string& strBase) const;

    // The log could not be written (a full disk, a closed pipe): the
    // capture ends as on a signal.
    bool HasLogFailed() const { return m_pLog && m_pLog->GetError() != 0; }
    // At the end: false after a message when the log lacks records of the
    // capture (it failed, or the end came before they were written).
    bool ReportLog() const;

  private:
    using Clock = std::chrono::steady_clock;

    // Writes the lines of the records [nFrom, nTo) of the current buffer,
    // in blocks; those the log cannot take any more are counted.
    void LogRecords(int nFrom, int nTo);
    Clock::time_point LogDeadline();

    CCaptureControl& m_capture;
    CHeadlessHost& m_host;
    const std::unique_ptr<CLogOutput> m_pLog;
    CPcapngOutput* m_pFrames = nullptr;
    std::FILE* const m_pStatus;
    const std::function<bool()> m_endRequested;
    int m_nSeen = 0;
    int64_t m_llRecords[2] = {};
    int64_t m_llEvents = 0;
    std::string m_strBlock;
    // Records stored but not in the log: once the log fails or is given up,
    // every later one.
    int64_t m_llNotLogged = 0;
    Clock::time_point m_endAsked = Clock::time_point::max();
    Clock::time_point m_lastStatus;
    int64_t m_llLastTotal = 0;
    double m_dRate = 0;
};
