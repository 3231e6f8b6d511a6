#pragma once
#include "frames/ComFrame.h"
#include "pcapng/CPcapngWriter.h"
#include "platform/SerialLineParams.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A port as a pcapng interface: its name ("COM1") and a description with
// its device and line settings.
struct SPcapngPort {
    uint8_t nPort = 0; // the COM port number the records carry
    std::string strDevice;
    SerialLineParams line;
};

// "COM1" for port 1.
std::string PcapngPortName(uint8_t nPort);
// "/dev/ttyUSB0, 9600 baud, 8N1"; without a device: "9600 baud, 8N1".
std::string PcapngPortDescription(std::string_view strDevice, const SerialLineParams& line);

// A capture run's frames as one pcapng section, the same for a file the
// window exports and for vomar-capture's file or pipe: one interface per
// port, one packet per frame at the wall-clock time of its first byte (the
// run's start plus the frame's time since it). A line event is a packet
// without bytes carrying its comment and, where one fits, a link-layer
// error bit; a Modbus RTU frame with a bad CRC carries the CRC error bit
// and a comment with the CRC it should have. Failures are the writer's
// (CPcapngWriter::GetLastError()).
class CPcapngFrameWriter {
  public:
    CPcapngFrameWriter(CPcapngWriter& writer, int64_t llRunStartMicros);

    // The section header and the ports' interfaces, in the order given.
    bool Begin(std::string_view strApplication, std::span<const SPcapngPort> ports);
    // A frame of a port that Begin did not name is refused with EINVAL.
    bool Write(const ComFrame& frame);

  private:
    CPcapngWriter& m_writer;
    int64_t m_llRunStartMicros;
    // Interface index + 1 by port number; 0 for a port without one.
    std::array<uint32_t, 256> m_interfaceOf{};
};
