#pragma once
#include <cstdint>

// Values a capture record can carry: 0..255 are received bytes, the rest
// stand for line events and share the same 16-bit field.
enum ValueCode : int {
    VALUE_BREAK = 1001,
    VALUE_FRAMING = 9010,
    VALUE_IO_ERROR = 9011,
    VALUE_OVERRUN = 9012,
    VALUE_RX_OVERFLOW = 9013,
    VALUE_PARITY = 9014,
    VALUE_TX_FULL = 9015,
};

// True for the value codes of line events (break, framing, I/O error,
// overrun, overflow, parity, transmit buffer full): the records a user
// looks for when a line misbehaves. Bytes and unknown values are not.
bool IsLineEvent(int nValue);

// True for the line events that stand where received data was lost: an
// overrun and a receive-buffer overflow.
bool IsDataLoss(int nValue);

// Bits of the port's error word, as the serial layer reports them.
enum CommErrorFlag : uint32_t {
    CE_RXOVER = 0x0001,
    CE_OVERRUN = 0x0002,
    CE_RXPARITY = 0x0004,
    CE_FRAME = 0x0008,
    CE_BREAK = 0x0010,
    CE_TXFULL = 0x0100,
    CE_IOE = 0x0400,
};

// One value code for an error word; several conditions at once give the
// highest-ranked one. 0 means the word holds no event.
int ErrorToCode(uint32_t errors);
