/*
 * Turns records into kept, numbered frames. The builder appends the frames it closes to m_closing,
 * and Keep reads each one, counts it and moves it into m_frames. A verdict on an earlier request
 * is written back into its kept frame, and the number is noted for TakeChanged. Frame n sits at
 * index n - m_nFirstNumber, which holds as long as frames arrive in number order and DropOldest
 * moves the vector and the first number together.
 */
#include "frames/CFrameStream.h"

#include <algorithm>

CFrameStream::CFrameStream(const FrameOptions& options)
    : m_options(options), m_builder(options.llGapNs, options.llFrequency) {}

void CFrameStream::Add(const ComRecord& record) {
    m_builder.Add(record, m_closing);
    if (!m_closing.empty())
        Keep();
}

void CFrameStream::Add(std::span<const ComRecord> records) {
    for (const ComRecord& record : records)
        m_builder.Add(record, m_closing);
    if (!m_closing.empty())
        Keep();
}

void CFrameStream::CloseIdle(int64_t llNowTicks) {
    m_builder.CloseIdle(llNowTicks, m_closing);
    Keep();
}

void CFrameStream::Flush() {
    m_builder.Flush(m_closing);
    Keep();
}

// Flush comes first: the last open frames may still answer a pending request, so the matcher must
// remember it until then.
void CFrameStream::EndRun() {
    Flush();
    m_matcher.Reset();
}

void CFrameStream::Reset() {
    m_builder.Reset();
    m_matcher.Reset();
    m_frames.clear();
    m_closing.clear();
    m_changed.clear();
    m_counts = {};
    m_nFirstNumber = 1;
}

std::vector<size_t> CFrameStream::TakeChanged() {
    std::vector<size_t> changed;
    changed.reserve(m_changed.size());
    // Numbers are stored instead of indices because DropOldest shifts the indices: with
    // m_nFirstNumber at 11, a changed 9 is skipped and 12 becomes index 1.
    for (const uint64_t nNumber : m_changed)
        if (nNumber >= m_nFirstNumber)
            changed.push_back(static_cast<size_t>(nNumber - m_nFirstNumber));
    m_changed.clear();
    return changed;
}

void CFrameStream::DropOldest(size_t nCount) {
    nCount = std::min(nCount, m_frames.size());
    m_frames.erase(m_frames.begin(), m_frames.begin() + static_cast<ptrdiff_t>(nCount));
    m_nFirstNumber += nCount;
}

void CFrameStream::Keep() {
    const bool bModbus = m_options.eProtocol == EFrameProtocol::ModbusRtu;
    for (ComFrame& frame : m_closing) {
        FrameCounts& counts = m_counts[frame.nPort];
        if (!frame.IsEvent())
            ++counts.nFrames;
        if (bModbus) {
            m_settled.clear();
            m_matcher.Read(frame, m_settled);
            if (frame.modbus.eRole != EModbusRole::None &&
                frame.modbus.eRole != EModbusRole::TooShort && frame.modbus.eCrc == EModbusCrc::Bad)
                ++counts.nCrcErrors;
            for (const ModbusVerdict& verdict : m_settled) {
                if (verdict.eReply == EModbusReply::NoAnswer)
                    ++m_counts[verdict.nPort].nNoAnswer;
                // A request dropped meanwhile is counted, but has no frame
                // left to note it in.
                if (verdict.nRequest < m_nFirstNumber)
                    continue;
                ModbusReading& request =
                    m_frames[static_cast<size_t>(verdict.nRequest - m_nFirstNumber)].modbus;
                request.eReply = verdict.eReply;
                request.llResponseTicks = verdict.llResponseTicks;
                request.nPartner = verdict.nAnswer;
                m_changed.push_back(verdict.nRequest);
            }
        }
        // Stored only after its verdicts are applied: these name earlier frames, already in
        // m_frames, and the request reference is out of use before push_back may reallocate.
        m_frames.push_back(std::move(frame));
    }
    m_closing.clear();
}
