#pragma once
#include <cstdint>
#include <string_view>

// How a line event reads in Wireshark: the packet's comment, and the link
// layer's error bit of its flags (PcapngFlag) where one means the same. A
// parity error is a failed check of the received bits, as a CRC error is;
// a framing error is a character whose stop bit was not there, a bad
// symbol on the line. The others (a break, data lost to an overrun or a
// full buffer, a device error) have no such bit and carry the comment only.
struct SPcapngLineEvent {
    std::string_view strComment; // English, as Wireshark's own texts
    uint32_t nFlags = 0;
};

// The comment and flags of a record's value; an empty comment for a value
// that is no line event (IsLineEvent).
SPcapngLineEvent PcapngLineEvent(int nValue);
