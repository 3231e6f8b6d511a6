/*
 * Splits a stream of records into frames per port. A port's bytes gather in its open frame until
 * an idle gap, a line event, the maximum length or a flush closes it. Closed frames wait in
 * m_closed, sorted by first record, and are numbered and handed out once no open frame began
 * earlier, so the output follows the order in which frames began even when ports overlap. Records
 * are expected in capture order, since their count gives the positions used for sorting.
 */
#include "frames/CFrameBuilder.h"

#include <algorithm>
#include <limits>

namespace {

// Ticks of a gap in nanoseconds, rounded up, so an idle time of exactly the
// gap closes a frame at any counter frequency.
int64_t GapTicks(int64_t llGapNs, int64_t llFrequency) {
    // The product is taken in 128 bits because nanoseconds times frequency can exceed int64. 1000
    // ns at 1,500,000 Hz are 1.5 ticks and become 2; a negative gap counts as 0.
    const __int128 n = static_cast<__int128>(std::max<int64_t>(llGapNs, 0)) * llFrequency;
    const __int128 ticks = (n + 999'999'999) / 1'000'000'000;
    return ticks > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                       : static_cast<int64_t>(ticks);
}

} // namespace

// Inline: it runs for every open port at every record.
inline bool CFrameBuilder::GapElapsed(int64_t llLast, int64_t llNow) const {
    // Times from a damaged file may lie anywhere; a difference beyond int64
    // is an elapsed gap when positive and none when negative.
    int64_t llIdle = 0;
    if (__builtin_sub_overflow(llNow, llLast, &llIdle))
        return llNow > llLast;
    return llIdle >= m_llGapTicks;
}

// A frequency of zero or less is replaced by 1, in the gap and in the frames alike.
CFrameBuilder::CFrameBuilder(int64_t llGapNs, int64_t llFrequency)
    : m_llGapTicks(GapTicks(llGapNs, llFrequency > 0 ? llFrequency : 1)),
      m_llFrequency(llFrequency > 0 ? llFrequency : 1) {
    m_openPorts.reserve(4);
}

void CFrameBuilder::Add(const ComRecord& record, std::vector<ComFrame>& out) {
    const uint64_t nPosition = m_nRecords++;
    const int64_t llTime = record.sinceStart;
    // Every open port is checked, not just the record's own, and before the record is stored: a
    // byte arriving after the gap starts a new frame instead of extending the old one.
    for (size_t i = 0; i < m_openPorts.size();) {
        SPort& port = m_ports[m_openPorts[i]];
        if (GapElapsed(port.frame.llLastTicks, llTime))
            Close(port, EFrameEnd::Gap); // removes entry i
        else
            ++i;
    }
    SPort& port = m_ports[record.port];
    // Values outside 0..255 are no data bytes. Such a record becomes a finished frame of its own,
    // queued after the port's open frame is closed, and never enters m_openPorts.
    if (record.value < 0 || record.value > 255) {
        if (port.bOpen)
            Close(port, EFrameEnd::LineEvent);
        ComFrame event;
        event.nFirstRecord = nPosition;
        event.nPort = record.port;
        event.nEvent = record.value;
        event.eEnd = EFrameEnd::LineEvent;
        event.llFirstTicks = event.llLastTicks = llTime;
        event.llFrequency = m_llFrequency;
        Queue(std::move(event));
    } else {
        if (!port.bOpen) {
            port.bOpen = true;
            port.frame.nFirstRecord = nPosition;
            port.frame.nPort = record.port;
            port.frame.llFirstTicks = llTime;
            port.frame.llFrequency = m_llFrequency;
            port.frame.bytes.reserve(16);
            m_openPorts.push_back(record.port);
        }
        port.frame.llLastTicks = llTime;
        port.frame.bytes.push_back(static_cast<uint8_t>(record.value));
        // The frame closes with the byte that fills it, so the port's next byte opens a new one.
        if (port.frame.bytes.size() >= ComFrame::kMaxBytes)
            Close(port, EFrameEnd::Length);
    }
    if (!m_closed.empty())
        Emit(out);
}

// Ends frames by the clock alone, so the last frame before a silence need not wait for another
// record.
void CFrameBuilder::CloseIdle(int64_t llNowTicks, std::vector<ComFrame>& out) {
    for (size_t i = 0; i < m_openPorts.size();) {
        SPort& port = m_ports[m_openPorts[i]];
        if (GapElapsed(port.frame.llLastTicks, llNowTicks))
            Close(port, EFrameEnd::Gap);
        else
            ++i;
    }
    Emit(out);
}

void CFrameBuilder::Flush(std::vector<ComFrame>& out) {
    // Close removes the front entry, which ends this loop; with no port left open, Emit then hands
    // out the whole queue.
    while (!m_openPorts.empty())
        Close(m_ports[m_openPorts.front()], EFrameEnd::Flush);
    Emit(out);
}

// Drops open and queued frames without handing them out. Ports that are not open need no clearing,
// because Close has already left them with an empty frame.
void CFrameBuilder::Reset() {
    for (const uint8_t nPort : m_openPorts) {
        m_ports[nPort].bOpen = false;
        m_ports[nPort].frame = ComFrame();
    }
    m_openPorts.clear();
    m_closed.clear();
    m_nRecords = 0;
    m_nNextNumber = 1;
}

// The port must be open: its entry is looked up by the frame's nPort and erased, so callers
// looping over m_openPorts must not advance their index afterwards.
void CFrameBuilder::Close(SPort& port, EFrameEnd eEnd) {
    port.bOpen = false;
    port.frame.eEnd = eEnd;
    m_openPorts.erase(std::find(m_openPorts.begin(), m_openPorts.end(), port.frame.nPort));
    Queue(std::move(port.frame));
    // The moved-from frame is replaced, so the next one starts without old bytes or times.
    port.frame = ComFrame();
}

void CFrameBuilder::Queue(ComFrame&& frame) {
    // A frame may close after one that began later, so it is inserted by its first record rather
    // than appended.
    const auto at = std::upper_bound(
        m_closed.begin(), m_closed.end(), frame.nFirstRecord,
        [](uint64_t n, const ComFrame& closed) { return n < closed.nFirstRecord; });
    m_closed.insert(at, std::move(frame));
}

void CFrameBuilder::Emit(std::vector<ComFrame>& out) {
    if (m_closed.empty())
        return;
    // If port 1 has been open since record 0, a closed frame of port 2 from record 3 waits until
    // port 1 closes. Without open ports the maximum lets everything through.
    uint64_t nOldestOpen = std::numeric_limits<uint64_t>::max();
    for (const uint8_t nPort : m_openPorts)
        nOldestOpen = std::min(nOldestOpen, m_ports[nPort].frame.nFirstRecord);
    size_t nReady = 0;
    while (nReady < m_closed.size() && m_closed[nReady].nFirstRecord < nOldestOpen)
        ++nReady;
    for (size_t i = 0; i < nReady; ++i) {
        m_closed[i].nNumber = m_nNextNumber++;
        out.push_back(std::move(m_closed[i]));
    }
    m_closed.erase(m_closed.begin(), m_closed.begin() + static_cast<std::ptrdiff_t>(nReady));
}
