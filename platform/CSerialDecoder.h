#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Error bits of the serial layer's error word. The values are those of the
// CE_ flags the port class works with, so a word passes through unchanged.
enum SerialErrorBit : uint32_t {
    SERIAL_ERR_RXOVER = 0x0001,  // the driver's receive buffer overflowed
    SERIAL_ERR_OVERRUN = 0x0002, // the UART lost a character
    SERIAL_ERR_PARITY = 0x0004,
    SERIAL_ERR_FRAME = 0x0008,
    SERIAL_ERR_BREAK = 0x0010,
};

// Line error counters of a driver (TIOCGICOUNT), only the ones decoding needs.
struct SerialErrorCounts {
    uint32_t nBreak = 0;
    uint32_t nFrame = 0;
    uint32_t nParity = 0;
    uint32_t nOverrun = 0;    // hardware overruns
    uint32_t nBufOverrun = 0; // the tty buffer was full and dropped input
};

// Turns the byte stream of a line read with PARMRK and INPCK into items: a
// received byte, or one line event at the place in the stream where it
// happened. The kernel marks a bad character c as FF 00 c and a break as
// FF 00 00, and doubles a received FF. Which kind a mark is comes from the
// increase of the driver's counters: a mark FF 00 00 is a break while break
// counts are unclaimed, other marks are framing or parity errors (both when
// more errors were counted than marks arrived). A driver without counters
// gives framing for every mark. Overruns and buffer overflows leave no mark;
// their counter increase becomes one event in front of the bytes of the read
// that saw it.
//
// Counter increases that arrive before their marks (the driver counts in its
// interrupt handler and pushes the bytes later) are kept as credit for the
// marks of the next reads. Marks split across two reads are joined.
//
// Pure: no system calls, so it is tested on byte streams.
class CSerialDecoder {
  public:
    // An item is a byte (0..255) or kEvent | error bits.
    static constexpr uint32_t kEvent = 0x80000000u;

    static bool IsEvent(uint32_t item) { return (item & kEvent) != 0; }
    static uint32_t EventBits(uint32_t item) { return item & ~kEvent; }

    // Decodes one read. increase: how much the driver's counters rose since
    // the previous read, or null when the driver has no counters. Items are
    // appended to out. Returns how many of them are events, so the queue
    // knows without a look at every item whether its bytes run unbroken.
    size_t Decode(const uint8_t* data, size_t size, const SerialErrorCounts* increase,
                  std::vector<uint32_t>& out);

    // Forgets a half-received mark and unclaimed counts (after a purge).
    void Reset();

    // The counter rise between two readings (counters wrap at 2^32).
    static SerialErrorCounts Increase(const SerialErrorCounts& before,
                                      const SerialErrorCounts& after);

  private:
    uint32_t ClassifyMark(uint8_t c, bool haveCounts, size_t marksLeft);
    static void Widen(const uint8_t* data, uint32_t* out, size_t size);
    static size_t CountMarks(const uint8_t* data, size_t size, int state);

    int m_nState = 0; // 0 plain, 1 after FF, 2 after FF 00
    // Counts not yet matched with a mark.
    uint32_t m_nBreakCredit = 0;
    uint32_t m_nFrameCredit = 0;
    uint32_t m_nParityCredit = 0;
};
