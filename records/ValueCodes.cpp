/*
 * Reduces an error word to one value code and sorts such codes into classes.
 */
#include "ValueCodes.h"

int ErrorToCode(uint32_t errors) {
    // Rank order: the first condition present wins.
    static constexpr struct {
        uint32_t flag;
        int code;
    } kRanked[] = {
        {CE_BREAK, VALUE_BREAK},     {CE_FRAME, VALUE_FRAMING},      {CE_IOE, VALUE_IO_ERROR},
        {CE_OVERRUN, VALUE_OVERRUN}, {CE_RXOVER, VALUE_RX_OVERFLOW}, {CE_RXPARITY, VALUE_PARITY},
        {CE_TXFULL, VALUE_TX_FULL},
    };
    // 0x0009 (CE_RXOVER and CE_FRAME) gives VALUE_FRAMING, whose row comes first.
    for (const auto& row : kRanked) {
        if (errors & row.flag) {
            return row.code;
        }
    }
    return 0;
}

bool IsLineEvent(int nValue) {
    // The range test needs the codes 9010 to 9015 to stay contiguous.
    return nValue == VALUE_BREAK || (nValue >= VALUE_FRAMING && nValue <= VALUE_TX_FULL);
}

bool IsDataLoss(int nValue) {
    return nValue == VALUE_OVERRUN || nValue == VALUE_RX_OVERFLOW;
}
