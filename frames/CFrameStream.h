#pragma once
#include "frames/CFrameBuilder.h"
#include "frames/CModbusMatcher.h"
#include "frames/ComFrame.h"
#include "frames/FrameOptions.h"
#include "records/ComRecord.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// What a port's frames hold so far.
struct FrameCounts {
    uint64_t nFrames = 0;    // data frames, not line event entries
    uint64_t nCrcErrors = 0; // frames with a bad CRC (Modbus RTU)
    uint64_t nNoAnswer = 0;  // requests that got no answer (Modbus RTU)
};

// The frames of a capture run with their protocol reading: records in,
// numbered frames kept, requests settled as their answers come. The one
// piece a frames layout, an export and vomar-capture each run over the
// stored records. Not thread-safe: one thread feeds and reads it.
class CFrameStream {
  public:
    explicit CFrameStream(const FrameOptions& options);

    void Add(const ComRecord& record);
    void Add(std::span<const ComRecord> records);
    // See CFrameBuilder::CloseIdle and Flush.
    void CloseIdle(int64_t llNowTicks);
    void Flush();
    // The capture run ended, and what comes next belongs to a new one whose
    // clock starts again: open frames close, and the requests still waiting
    // are forgotten. They stay pending rather than "no answer": the capture
    // stopped before it could see whether one came, so none is claimed, and
    // no answer of the new run is paired with them.
    void EndRun();
    // Drops every frame and starts over, for a new capture run.
    void Reset();

    // Frame i is the frame numbered GetFirstNumber() + i: i + 1 until
    // DropOldest.
    size_t GetCount() const { return m_frames.size(); }
    uint64_t GetFirstNumber() const { return m_nFirstNumber; }
    const ComFrame& GetFrame(size_t i) const { return m_frames[i]; }
    // Frames that came out earlier and whose reading changed since the last
    // call (a request answered or left without one), as indices; cleared
    // by the call.
    std::vector<size_t> TakeChanged();
    // Forgets the oldest nCount frames kept (at most all), so a reader that
    // runs for long keeps its memory bounded. Requests among them that are
    // settled later still count in GetCounts.
    void DropOldest(size_t nCount);
    FrameCounts GetCounts(uint8_t nPort) const { return m_counts[nPort]; }
    const FrameOptions& GetOptions() const { return m_options; }

  private:
    // Reads and keeps the frames the builder handed out in m_closing.
    void Keep();

    FrameOptions m_options;
    CFrameBuilder m_builder;
    CModbusMatcher m_matcher;
    std::vector<ComFrame> m_frames;
    std::vector<ComFrame> m_closing;
    std::vector<ModbusVerdict> m_settled;
    std::vector<uint64_t> m_changed; // frame numbers
    uint64_t m_nFirstNumber = 1;
    std::array<FrameCounts, 256> m_counts{};
};
