#pragma once
#include "frames/ComFrame.h"
#include "records/ComRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// Cuts the stored records into frames, one record at a time, as they are
// stored live, read from a capture file or taken in by vomar-capture; the
// same records give the same frames in every case. Each port's data records
// form frames; a frame ends when its port stays idle for the gap (measured
// from the port's previous record), at a line event of its port (which
// becomes an entry of its own), or at ComFrame::kMaxBytes. The ports'
// records interleave in time order, so a record of one port also shows that
// another port has been idle up to its time.
//
// Frames come out in the order of their first records, numbered from 1: a
// frame that closes while another port's earlier frame is still open waits
// for it. Records out of time order (a damaged file) cut no frame short and
// break nothing. Not thread-safe: one thread feeds a builder.
class CFrameBuilder {
  public:
    CFrameBuilder(int64_t llGapNs, int64_t llFrequency);

    // Takes the next stored record; frames it closes are appended to out.
    void Add(const ComRecord& record, std::vector<ComFrame>& out);
    // Closes the frames whose port has been idle for the gap at llNowTicks
    // (ticks since the capture started, the records' clock), for a live
    // capture whose line went quiet. Every record stamped before llNowTicks
    // must have been added by then, or its frame would be cut early: a live
    // caller leaves the readers' latency behind the clock.
    void CloseIdle(int64_t llNowTicks, std::vector<ComFrame>& out);
    // Closes every open frame: the records ended.
    void Flush(std::vector<ComFrame>& out);
    // Forgets everything, for a new capture run: positions count from 0 and
    // numbers from 1 again.
    void Reset();

    int64_t GetGapTicks() const { return m_llGapTicks; }
    int64_t GetFrequency() const { return m_llFrequency; }
    // Records taken since construction or Reset.
    uint64_t GetRecordCount() const { return m_nRecords; }

  private:
    struct SPort {
        bool bOpen = false;
        ComFrame frame; // the open frame
    };

    // Whether a port idle since llLast is idle for the gap at llNow.
    bool GapElapsed(int64_t llLast, int64_t llNow) const;
    void Close(SPort& port, EFrameEnd eEnd);
    // Puts a closed frame among the waiting ones, by its first record.
    void Queue(ComFrame&& frame);
    // Moves the closed frames that no open frame precedes into out.
    void Emit(std::vector<ComFrame>& out);

    int64_t m_llGapTicks;
    int64_t m_llFrequency;
    uint64_t m_nRecords = 0;
    uint64_t m_nNextNumber = 1;
    // Every port number a record can carry; few are ever open.
    std::array<SPort, 256> m_ports;
    std::vector<uint8_t> m_openPorts;
    // Closed frames in order of their first records, waiting for an earlier
    // open frame.
    std::vector<ComFrame> m_closed;
};
