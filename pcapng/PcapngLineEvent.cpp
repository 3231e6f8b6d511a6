/*
 * Translates a record's line event value into the comment and error bits of its packet; the
 * comments are views of string literals, so they stay valid for as long as the program runs.
 */
#include "pcapng/PcapngLineEvent.h"

#include "pcapng/CPcapngWriter.h"
#include "records/ValueCodes.h"

SPcapngLineEvent PcapngLineEvent(int nValue) {
    switch (nValue) {
    case VALUE_BREAK:
        return {"Break"};
    case VALUE_FRAMING:
        return {"Framing error", PCAPNG_SYMBOL_ERROR};
    case VALUE_PARITY:
        return {"Parity error", PCAPNG_CRC_ERROR};
    case VALUE_OVERRUN:
        return {"Overrun: received data lost"};
    case VALUE_RX_OVERFLOW:
        return {"Receive buffer overflow: received data lost"};
    case VALUE_IO_ERROR:
        return {"I/O error"};
    case VALUE_TX_FULL:
        return {"Transmit buffer full"};
    default:
        return {};
    }
}
