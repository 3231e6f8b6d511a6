/*
 * Turns captured serial frames into pcapng packets through a CPcapngWriter. Begin writes the
 * section header and one interface per port and notes each interface in m_interfaceOf; Write then
 * looks the frame's port up there, works out the time and adds comment and flags, so Begin has to
 * run first. The writer is held by reference and must outlive this object, and flushing it is left
 * to its owner.
 */
#include "pcapng/CPcapngFrameWriter.h"

#include "pcapng/PcapngLineEvent.h"

#include <cstdio>

std::string PcapngPortName(uint8_t nPort) {
    return "COM" + std::to_string(nPort);
}

std::string PcapngPortDescription(std::string_view strDevice, const SerialLineParams& line) {
    char settings[64];
    std::snprintf(settings, sizeof settings, "%u baud, %d%c%d", static_cast<unsigned>(line.nBaud),
                  line.nDataBits, line.cParity, line.nStopBits);
    if (strDevice.empty())
        return settings;
    return std::string(strDevice) + ", " + settings;
}

CPcapngFrameWriter::CPcapngFrameWriter(CPcapngWriter& writer, int64_t llRunStartMicros)
    : m_writer(writer), m_llRunStartMicros(llRunStartMicros) {}

bool CPcapngFrameWriter::Begin(std::string_view strApplication,
                               std::span<const SPcapngPort> ports) {
    if (!m_writer.WriteSectionHeader(strApplication))
        return false;
    for (const SPcapngPort& port : ports) {
        // Read before the add: the number of interfaces so far is the index the new one gets. If a
        // port number is listed twice, the later interface takes its frames.
        const uint32_t nIndex = m_writer.GetInterfaceCount();
        if (!m_writer.AddInterface(PcapngPortName(port.nPort),
                                   PcapngPortDescription(port.strDevice, port.line)))
            return false;
        m_interfaceOf[port.nPort] = nIndex + 1;
    }
    return true;
}

bool CPcapngFrameWriter::Write(const ComFrame& frame) {
    // A port without an interface is index UINT32_MAX, which the writer
    // refuses with EINVAL.
    const uint32_t nInterface = m_interfaceOf[frame.nPort] - 1;
    // Times before the epoch cannot be written; a run start that far off
    // is a broken clock, and the frame keeps its order at time 0.
    const int64_t llMicros = m_llRunStartMicros + frame.FirstMicroseconds();
    const uint64_t llWhen = llMicros < 0 ? 0 : static_cast<uint64_t>(llMicros);
    if (frame.IsEvent()) {
        const SPcapngLineEvent event = PcapngLineEvent(frame.nEvent);
        // The direction is combined with the event's error bit: a parity error gives 0x01000001, a
        // break just 0x00000001.
        return m_writer.WritePacket(nInterface, llWhen, {}, event.strComment,
                                    PCAPNG_INBOUND | event.nFlags);
    }
    std::string strComment;
    uint32_t nFlags = PCAPNG_INBOUND;
    // The CRC verdict is used only for a frame that was recognised as Modbus and is long enough;
    // other frames go out without a comment, whatever eCrc holds.
    if (frame.modbus.eRole != EModbusRole::None && frame.modbus.eRole != EModbusRole::TooShort &&
        frame.modbus.eCrc == EModbusCrc::Bad) {
        char text[64];
        std::snprintf(text, sizeof text, "Bad CRC 0x%04X, should be 0x%04X", frame.modbus.nCrcFound,
                      frame.modbus.nCrcExpected);
        strComment = text;
        nFlags |= PCAPNG_CRC_ERROR;
    }
    return m_writer.WritePacket(nInterface, llWhen, frame.bytes, strComment, nFlags);
}
