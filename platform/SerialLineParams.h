#pragma once
#include <cstdint>
#include <string>

struct termios2;

// Line parameters of a serial device as the definition text gives them.
struct SerialLineParams {
    uint32_t nBaud = 9600;
    char cParity = 'N'; // N, E, O, M (mark) or S (space)
    int nDataBits = 8;  // 5..8
    int nStopBits = 1;  // 1 or 2
};

// Reads a definition text "baud=9600 parity=E data=7 stop=2" into params.
// Keys are matched without regard to case and may come in any order; a key
// that is left out keeps the value params already holds. An empty or
// unreadable value, an unknown key, a baud rate of 0, data bits outside 5..8
// or stop bits other than 1 and 2 (1.5 cannot be set on Linux) make it fail;
// params are then unchanged.
bool ParseSerialDefinition(const std::string& text, SerialLineParams& params);

// The line parameters a device's settings hold.
SerialLineParams LineParamsFromTermios(const termios2& tio);

// Puts the parameters into a device's settings, which become raw: no echo,
// no line editing, no translation, no signals, no software flow control and
// no RTS/CTS flow control (the monitor only listens, and the kernel's RTS
// handling would override the operator's RTS choice). Breaks and bad
// characters are marked in the stream (PARMRK, INPCK) and a received FF is
// doubled, so the reader learns of them at the place they happened. Any
// baud rate goes through BOTHER. VMIN is 1, VTIME 0: the device is read
// without blocking anyway, and with VMIN 0 the terminal layer wakes a poll
// on new input only milliseconds late.
void ApplyLineParams(termios2& tio, const SerialLineParams& params);

// The parts of a line setting a driver did not take, as bits.
enum ELineMismatch : unsigned {
    LineMismatchNone = 0,
    LineMismatchBaud = 1,
    LineMismatchDataBits = 2,
    LineMismatchParity = 4,
    LineMismatchStopBits = 8,
};

// What a driver holds after a setting (read back) against what was asked.
// A baud rate within 2 % passes: a UART's divisor only comes near most rates,
// and both ends of a line tolerate that much. A pseudo-terminal has no line:
// its driver keeps 8 data bits without parity whatever is asked, and bytes
// pass through it unchanged, so there only the baud rate and stop bits
// count.
unsigned CompareLineParams(const SerialLineParams& wanted, const SerialLineParams& held,
                           bool bPseudoTerminal);

// The setting as the port settings write it: "9600,E,7,1".
std::string FormatLineParams(const SerialLineParams& params);
