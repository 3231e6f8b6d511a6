/*
 * Checks how the decoder turns a byte stream with FF marks, together with the rise of the driver's
 * error counters, into items that are either plain bytes or events. One table covers single reads
 * with a fresh decoder for each case. A second test feeds one decoder several reads in a row,
 * where the order of calls matters because half marks and unused counts carry over. The last test
 * covers the subtraction that produces the rise.
 */
#include "platform/CSerialDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An event item is this flag combined with SERIAL_ERR_ bits; an item without it is a received
// byte.
constexpr uint32_t E = CSerialDecoder::kEvent;

// The decoder comes in by reference because its state must survive from one call to the next. A
// null rise stands for a driver without counters.
std::vector<uint32_t> Decode(CSerialDecoder& decoder, const std::string& bytes,
                             const SerialErrorCounts* rise) {
    std::vector<uint32_t> out;
    decoder.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), rise, out);
    return out;
}

SerialErrorCounts Counts(uint32_t brk, uint32_t frame, uint32_t parity, uint32_t overrun = 0,
                         uint32_t bufOverrun = 0) {
    SerialErrorCounts c;
    c.nBreak = brk;
    c.nFrame = frame;
    c.nParity = parity;
    c.nOverrun = overrun;
    c.nBufOverrun = bufOverrun;
    return c;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    // False passes a null pointer to the decoder, which is a different input from a rise of all
    // zeros.
    bool haveCounts;
    SerialErrorCounts rise;
    std::vector<uint32_t> expected;
};

using namespace std::string_literals;

} // namespace

// A mark is FF 00 and the damaged character, and the character is dropped: A FF 00 C B with one
// parity count gives A, a parity event and B. The counts decide the kind of event, since the mark
// itself looks the same for parity and framing.
TEST(SerialDecoder, DecodesOneReadWithCounterRise) {
    const DecodeCase cases[] = {
        {"plain bytes", "AB\x01"s, true, {}, {'A', 'B', 1}},
        {"doubled FF is one FF",
         "A\xFF\xFF"s
         "B"s,
         true,
         {},
         {'A', 0xFF, 'B'}},
        {"break",
         "A\xFF\x00\x00"s
         "B",
         true,
         Counts(1, 0, 0),
         {'A', E | SERIAL_ERR_BREAK, 'B'}},
        {"parity error",
         "A\xFF\x00"s
         "CB",
         true,
         Counts(0, 0, 1),
         {'A', E | SERIAL_ERR_PARITY, 'B'}},
        {"framing error",
         "\xFF\x00"s
         "C",
         true,
         Counts(0, 1, 0),
         {E | SERIAL_ERR_FRAME}},
        {"framing error on a NUL is not a break",
         "\xFF\x00\x00"s,
         true,
         Counts(0, 1, 0),
         {E | SERIAL_ERR_FRAME}},
        {"framing and parity on one character",
         "x\xFF\x00"s
         "C",
         true,
         Counts(0, 1, 1),
         {'x', E | SERIAL_ERR_FRAME | SERIAL_ERR_PARITY}},
        {"one parity and one framing mark",
         "\xFF\x00"s
         "C"
         "\xFF\x00"s
         "D",
         true,
         Counts(0, 1, 1),
         {E | SERIAL_ERR_FRAME, E | SERIAL_ERR_PARITY}},
        {"break beside a parity error",
         "\xFF\x00\x00"s
         "\xFF\x00"s
         "C",
         true,
         Counts(1, 0, 1),
         {E | SERIAL_ERR_BREAK, E | SERIAL_ERR_PARITY}},
        {"overrun goes in front of the read",
         "AB",
         true,
         Counts(0, 0, 0, 2),
         {E | SERIAL_ERR_OVERRUN, 'A', 'B'}},
        {"buffer overflow", "AB", true, Counts(0, 0, 0, 0, 1), {E | SERIAL_ERR_RXOVER, 'A', 'B'}},
        {"overrun and overflow together make one event",
         "",
         true,
         Counts(0, 0, 0, 1, 1),
         {E | SERIAL_ERR_OVERRUN | SERIAL_ERR_RXOVER}},
        {"no counters: a mark is framing",
         "\xFF\x00\x00"s
         "\xFF\x00"s
         "C",
         false,
         {},
         {E | SERIAL_ERR_FRAME, E | SERIAL_ERR_FRAME}},
        {"mark without a count still counts",
         "\xFF\x00"s
         "C",
         true,
         {},
         {E | SERIAL_ERR_FRAME}},
        {"FF before another byte is kept",
         "\xFF"
         "A"s,
         true,
         {},
         {0xFF, 'A'}},
    };
    for (const auto& c : cases) {
        // A new decoder for each case keeps leftover counts or half marks from reaching the next
        // one.
        CSerialDecoder decoder;
        std::vector<uint32_t> out = {'x'}; // appended to, never replaced
        const size_t events = decoder.Decode(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                             c.bytes.size(), c.haveCounts ? &c.rise : nullptr, out);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.front(), uint32_t{'x'}) << c.name;
        out.erase(out.begin());
        EXPECT_EQ(out, c.expected) << c.name;
        size_t expectedEvents = 0;
        for (const uint32_t item : c.expected) {
            // The return value counts events only: A, break, B is three items but one event.
            expectedEvents += CSerialDecoder::IsEvent(item) ? 1 : 0;
        }
        EXPECT_EQ(events, expectedEvents) << c.name << ": the events it reports appending";
    }
}

TEST(SerialDecoder, JoinsMarksAcrossReadsAndKeepsEarlyCounts) {
    CSerialDecoder decoder;
    const SerialErrorCounts none;
    // The driver counted the break before its mark reached the read.
    const SerialErrorCounts oneBreak = Counts(1, 0, 0);
    // The last FF is held back, because the next byte decides whether it begins a mark or a
    // doubled FF. The break count is held too, as no mark has used it yet.
    EXPECT_EQ(Decode(decoder, "A\xFF"s, &oneBreak), (std::vector<uint32_t>{'A'}));
    // FF 00 still lacks its third byte, so nothing can be given out.
    EXPECT_EQ(Decode(decoder, "\x00"s, &none), (std::vector<uint32_t>{}));
    // This zero completes FF 00 00. The count kept from two reads earlier makes it a break;
    // without that count it would come out as framing.
    EXPECT_EQ(Decode(decoder,
                     "\x00"s
                     "B",
                     &none),
              (std::vector<uint32_t>{E | SERIAL_ERR_BREAK, 'B'}));
    // A doubled FF split over two reads.
    EXPECT_EQ(Decode(decoder, "\xFF"s, &none), (std::vector<uint32_t>{}));
    EXPECT_EQ(Decode(decoder, "\xFF"s, &none), (std::vector<uint32_t>{0xFF}));
    // A parity count that arrives one read before its mark.
    const SerialErrorCounts oneParity = Counts(0, 0, 1);
    EXPECT_EQ(Decode(decoder, "C", &oneParity), (std::vector<uint32_t>{'C'}));
    EXPECT_EQ(Decode(decoder,
                     "\xFF\x00"s
                     "Z",
                     &none),
              (std::vector<uint32_t>{E | SERIAL_ERR_PARITY}));
    // After a reset a half mark is gone.
    EXPECT_EQ(Decode(decoder, "\xFF"s, &none), (std::vector<uint32_t>{}));
    // Without the reset, the held FF would join 00 and Q into a mark and give one event in place
    // of two plain bytes.
    decoder.Reset();
    EXPECT_EQ(Decode(decoder,
                     "\x00"s
                     "Q",
                     &none),
              (std::vector<uint32_t>{0, 'Q'}));
}

TEST(SerialDecoder, CounterIncreaseWraps) {
    SerialErrorCounts before = Counts(0xFFFFFFFF, 5, 0, 0xFFFFFFFE, 0);
    SerialErrorCounts after = Counts(1, 5, 2, 1, 0);
    // Unsigned subtraction stays right across the wrap: from 0xFFFFFFFF to 1 is a rise of 2, and
    // from 0xFFFFFFFE to 1 a rise of 3.
    const SerialErrorCounts rise = CSerialDecoder::Increase(before, after);
    EXPECT_EQ(rise.nBreak, 2u);
    EXPECT_EQ(rise.nFrame, 0u);
    EXPECT_EQ(rise.nParity, 2u);
    EXPECT_EQ(rise.nOverrun, 3u);
}
