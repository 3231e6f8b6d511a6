#pragma once
#include "frames/CFrameStream.h"
#include "frames/FrameOptions.h"
#include "records/ComRecord.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CCaptureControl;
class CPcapngWriter;
class CPcapngFrameWriter;

// vomar-capture's frames as pcapng (--pcapng, Wireshark's --fifo): built
// from the records as they are stored, and each written as it closes, so a
// reader of a pipe or FIFO sees it at once. Runs on the user-interface
// thread, like the run it follows.
class CPcapngOutput {
  public:
    // strPath: a file, a FIFO, or "-" for standard output. bExtcap: the
    // FIFO of Wireshark's capture, whose reader going away is the capture's
    // normal end, not a failure.
    CPcapngOutput(std::string strPath, bool bExtcap);
    ~CPcapngOutput();
    CPcapngOutput(const CPcapngOutput&) = delete;
    CPcapngOutput& operator=(const CPcapngOutput&) = delete;

    // Before the ports open: opens the output, so one that cannot be made
    // stops the run before any capture is lost. A file is created if it is
    // missing and keeps its contents until Begin. A FIFO waits for its
    // reader. False after a message naming it with the reason.
    bool Open();
    // The ports did not open: a file Open made is removed, one that was
    // there stays as it was.
    void Abandon();
    // Once the ports are open: the section header and the two ports'
    // interfaces, times counted from the run's start on the system clock.
    bool Begin(const CCaptureControl& capture, const FrameOptions& options);

    // Records stored since the last call, in order.
    void Add(std::span<const ComRecord> records);
    // The capture begins again (a trigger's start): frames still open are
    // dropped with the records they came from.
    void Restart();
    // Closes the frames whose port has been idle for the gap at llNowTicks
    // (the records' clock), and writes them.
    void CloseIdle(int64_t llNowTicks);
    // The records ended: the open frames are closed and written, and what
    // is gathered goes out.
    void Finish();

    // The output failed or its reader went away: the run ends.
    bool HasEnded() const;
    // At the end: false after a message naming the output and the reason
    // when the frames could not all be written; true when they were, or
    // when Wireshark's reader went away (it stopped the capture).
    bool Report() const;

  private:
    // Writes the frames closed since the last call.
    void WriteClosed();
    std::string Name() const;

    const std::string m_strPath;
    const bool m_bExtcap;
    int m_nFd = -1;
    bool m_bOwnFd = false;
    bool m_bMade = false; // Open created the file
    int m_nOpenError = 0;
    std::unique_ptr<CFrameStream> m_pFrames;
    std::unique_ptr<CPcapngWriter> m_pWriter;
    std::unique_ptr<CPcapngFrameWriter> m_pFrameWriter;
    size_t m_nWritten = 0; // frames of m_pFrames handed to the writer
};
