#include "frames/CFrameStream.h"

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

void CFrameStream::Reset() {
    m_builder.Reset();
    m_matcher.Reset();
    m_frames.clear();
    m_closing.clear();
    m_changed.clear();
    m_counts = {};
}

std::vector<size_t> CFrameStream::TakeChanged() {
    std::vector<size_t> changed;
    changed.swap(m_changed);
    return changed;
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
                // Numbers count from 1 and every frame is kept.
                const size_t nIndex = static_cast<size_t>(verdict.nRequest - 1);
                ModbusReading& request = m_frames[nIndex].modbus;
                request.eReply = verdict.eReply;
                request.llResponseTicks = verdict.llResponseTicks;
                request.nPartner = verdict.nAnswer;
                if (verdict.eReply == EModbusReply::NoAnswer)
                    ++m_counts[m_frames[nIndex].nPort].nNoAnswer;
                m_changed.push_back(nIndex);
            }
        }
        m_frames.push_back(std::move(frame));
    }
    m_closing.clear();
}
