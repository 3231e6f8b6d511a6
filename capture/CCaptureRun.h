#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

class CCaptureControl;
class CHeadlessHost;

// What vomar-capture does with the records the controller stores: counts
// them per port, streams their log lines, shows the status line and writes
// the capture files at the end. Runs on the user-interface thread.
class CCaptureRun {
  public:
    CCaptureRun(CCaptureControl& capture, CHeadlessHost& host, std::FILE* pLog, std::FILE* pStatus);

    // Takes the records stored since the last call. Their log lines are
    // written in large blocks, at the latest a tenth of a second after they
    // came, and all of them with bFinal.
    void Follow(bool bFinal = false);
    // The status line, at most a few times a second unless bFinal; the
    // final one ends the line.
    void ShowStatus(bool bFinal);
    // NAME.BIN and NAME.TXT from the whole capture; false after a message
    // naming the file and the reason.
    bool WriteFiles(const std::string& strBase) const;

    // The reader of the log lines went away (a pipe closed): the capture
    // ends as on a signal.
    bool IsLogClosed() const { return m_bLogClosed; }

  private:
    using Clock = std::chrono::steady_clock;

    CCaptureControl& m_capture;
    CHeadlessHost& m_host;
    std::FILE* const m_pLog;
    std::FILE* const m_pStatus;
    int m_nSeen = 0;
    int64_t m_llRecords[2] = {};
    int64_t m_llEvents = 0;
    std::string m_strBlock;
    bool m_bLogClosed = false;
    Clock::time_point m_lastStatus;
    Clock::time_point m_lastLogWrite;
    int64_t m_llLastTotal = 0;
    double m_dRate = 0;
};
