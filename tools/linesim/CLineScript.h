#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// A timed script for the line simulator, one step per line:
//
//   <port> <delay> <data...>
//
// port is 1 or 2; delay is the pause before the step in milliseconds (a
// decimal number, fractions allowed); data is any mix of quoted text with
// C escapes ("AT\r\n", "\x1b", "\"") and hex bytes (0d 0A 0x41). Blank lines
// and lines starting with '#' are skipped.
class CLineScript {
  public:
    struct SStep {
        int nPort = 1;
        double dDelayMs = 0;
        std::vector<uint8_t> bytes;
    };

    // False with the line number and reason in strError at the first line
    // that cannot be read.
    bool Parse(std::istream& in, std::string& strError);
    const std::vector<SStep>& Steps() const { return m_steps; }

    // One step's data part; false when it is malformed.
    static bool ParseData(const std::string& text, std::vector<uint8_t>& bytes,
                          std::string& strError);

  private:
    std::vector<SStep> m_steps;
};
