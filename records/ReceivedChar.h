#pragma once
#include <cstdint>

// What a port reader hands to the capture controller for every received
// byte or line event. All items of one wake-up share the timestamp.
struct ReceivedChar {
    uint8_t port = 0;      // COM port number, low 8 bits
    int32_t value = 0;     // byte 0..255 or a value code
    int64_t timestamp = 0; // ticks of the capture clock
};
