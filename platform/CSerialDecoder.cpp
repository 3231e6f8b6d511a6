#include "platform/CSerialDecoder.h"

#include <cstring>

SerialErrorCounts CSerialDecoder::Increase(const SerialErrorCounts& before,
                                           const SerialErrorCounts& after) {
    SerialErrorCounts rise;
    rise.nBreak = after.nBreak - before.nBreak;
    rise.nFrame = after.nFrame - before.nFrame;
    rise.nParity = after.nParity - before.nParity;
    rise.nOverrun = after.nOverrun - before.nOverrun;
    rise.nBufOverrun = after.nBufOverrun - before.nBufOverrun;
    return rise;
}

void CSerialDecoder::Reset() {
    m_nState = 0;
    m_nBreakCredit = m_nFrameCredit = m_nParityCredit = 0;
}

// Blocks of a fixed length, so the compiler turns the copy into vector
// instructions even where it only vectorises loops without remainders.
void CSerialDecoder::Widen(const uint8_t* __restrict data, uint32_t* __restrict out, size_t size) {
    constexpr size_t kBlock = 16;
    size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        for (size_t j = 0; j < kBlock; ++j) {
            out[i + j] = data[i + j];
        }
    }
    for (; i < size; ++i) {
        out[i] = data[i];
    }
}

size_t CSerialDecoder::CountMarks(const uint8_t* data, size_t size, int state) {
    size_t marks = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        if (state == 0) {
            state = c == 0xFF ? 1 : 0;
        } else if (state == 1) {
            state = c == 0x00 ? 2 : 0;
        } else {
            ++marks;
            state = 0;
        }
    }
    return marks;
}

uint32_t CSerialDecoder::ClassifyMark(uint8_t c, bool haveCounts, size_t marksLeft) {
    if (!haveCounts) {
        return SERIAL_ERR_FRAME;
    }
    if (c == 0 && m_nBreakCredit > 0) {
        --m_nBreakCredit;
        return SERIAL_ERR_BREAK;
    }
    // One character can be counted as a parity and a framing error at once;
    // that shows as more counts than marks.
    if (m_nFrameCredit > 0 && m_nParityCredit > 0 && m_nFrameCredit + m_nParityCredit > marksLeft) {
        --m_nFrameCredit;
        --m_nParityCredit;
        return SERIAL_ERR_FRAME | SERIAL_ERR_PARITY;
    }
    if (m_nFrameCredit > 0) {
        --m_nFrameCredit;
        return SERIAL_ERR_FRAME;
    }
    if (m_nParityCredit > 0) {
        --m_nParityCredit;
        return SERIAL_ERR_PARITY;
    }
    // Counted by nobody (counts lost or reset): the mark still stands for a
    // damaged character.
    return SERIAL_ERR_FRAME;
}

size_t CSerialDecoder::Decode(const uint8_t* data, size_t size, const SerialErrorCounts* increase,
                              std::vector<uint32_t>& out) {
    size_t events = 0;
    if (increase) {
        m_nBreakCredit += increase->nBreak;
        m_nFrameCredit += increase->nFrame;
        m_nParityCredit += increase->nParity;
        uint32_t lost = 0;
        if (increase->nOverrun) {
            lost |= SERIAL_ERR_OVERRUN;
        }
        if (increase->nBufOverrun) {
            lost |= SERIAL_ERR_RXOVER;
        }
        if (lost) {
            out.push_back(kEvent | lost);
            ++events;
        }
    }
    // The common case: nothing marked, nothing half-read.
    if (m_nState == 0 && (size == 0 || std::memchr(data, 0xFF, size) == nullptr)) {
        const size_t first = out.size();
        out.resize(first + size);
        Widen(data, out.data() + first, size);
        return events;
    }
    size_t marksLeft = CountMarks(data, size, m_nState);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        switch (m_nState) {
        case 0:
            if (c == 0xFF) {
                m_nState = 1;
            } else {
                out.push_back(c);
            }
            break;
        case 1:
            if (c == 0xFF) {
                out.push_back(0xFF); // a received FF, doubled by the kernel
                m_nState = 0;
            } else if (c == 0x00) {
                m_nState = 2;
            } else {
                // Not a mark the kernel writes; keep both bytes as data.
                out.push_back(0xFF);
                out.push_back(c);
                m_nState = 0;
            }
            break;
        default:
            out.push_back(kEvent | ClassifyMark(c, increase != nullptr, marksLeft));
            ++events;
            if (marksLeft > 0) {
                --marksLeft;
            }
            m_nState = 0;
            break;
        }
    }
    return events;
}
