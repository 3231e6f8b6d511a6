#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Bits of an Enhanced Packet Block's flags word (epb_flags). The low bits
// give the direction; bits 24 to 31 are the link layer's errors, which
// Wireshark shows per packet and lets a filter find (frame.flags...).
enum PcapngFlag : uint32_t {
    PCAPNG_INBOUND = 0x00000001,
    PCAPNG_CRC_ERROR = 1u << 24,
    PCAPNG_TOO_LONG = 1u << 25,
    PCAPNG_TOO_SHORT = 1u << 26,
    PCAPNG_WRONG_GAP = 1u << 27,
    PCAPNG_UNALIGNED = 1u << 28,
    PCAPNG_SFD_ERROR = 1u << 29,
    PCAPNG_PREAMBLE_ERROR = 1u << 30,
    PCAPNG_SYMBOL_ERROR = 1u << 31,
};

// Writes one pcapng section to a file descriptor it does not own: a file,
// standard output, a pipe or FIFO. The section header comes first, then the
// interfaces, then packets on them; timestamps are in microseconds. Blocks
// are gathered and written in large pieces, or each one at once in the
// flushing mode, for a reader that shows packets as they come.
//
// Failures are results: a call returns false and GetLastError() gives errno
// (ENOSPC for a full disk, EPIPE for a reader that went away, which needs
// SIGPIPE ignored). The first failure sticks, so every later call fails
// with it and nothing after it is written. Only whole blocks count as
// written: a regular file is cut back to its last whole block, so it stays
// readable, and GetPacketsWritten() counts what reached the descriptor.
// Not thread-safe; one thread writes.
class CPcapngWriter {
  public:
    static constexpr uint16_t kLinkTypeUser0 = 147;
    // The largest packet Wireshark reads for a user link type.
    static constexpr size_t kMaxPacketBytes = 262144;

    explicit CPcapngWriter(int nFd, bool bFlushEachBlock = false);
    // Writes nothing: what Flush() did not write is dropped, since a
    // destructor could not report a failure.
    ~CPcapngWriter() = default;
    CPcapngWriter(const CPcapngWriter&) = delete;
    CPcapngWriter& operator=(const CPcapngWriter&) = delete;

    // The Section Header Block, naming the writing program (shb_userappl).
    // Once, before everything else.
    bool WriteSectionHeader(std::string_view strApplication);
    // An Interface Description Block: if_name, if_description and a
    // resolution of microseconds. Its index is the count of interfaces
    // added before it.
    bool AddInterface(std::string_view strName, std::string_view strDescription,
                      uint16_t nLinkType = kLinkTypeUser0);
    // An Enhanced Packet Block on an interface already added (its index,
    // from 0), at a wall-clock time in microseconds since the Unix epoch,
    // with an optional comment (opt_comment, UTF-8) and flags (epb_flags,
    // PcapngFlag; 0 writes none). EINVAL for an unknown interface, EMSGSIZE
    // for more than kMaxPacketBytes; such a refusal writes nothing and does
    // not stick.
    bool WritePacket(uint32_t nInterface, uint64_t llMicroseconds, std::span<const uint8_t> data,
                     std::string_view strComment = {}, uint32_t nFlags = 0);
    // Writes what is gathered.
    bool Flush();

    // errno of the last call that failed.
    int GetLastError() const { return m_nLastError; }
    // Whether a write failed, which ends the section.
    bool HasFailed() const { return m_bFailed; }
    uint64_t GetPacketsWritten() const { return m_llPacketsWritten; }
    uint32_t GetInterfaceCount() const { return m_nInterfaces; }

  private:
    void BeginBlock(uint32_t nType);
    void AddOption(uint16_t nCode, std::span<const uint8_t> value);
    void AddTextOption(uint16_t nCode, std::string_view strText);
    bool EndBlock(bool bPacket);
    bool WriteOut();
    bool Refuse(int nError);
    bool Fail(int nError);

    int m_nFd;
    bool m_bFlushEachBlock;
    // Where the section starts in a regular file (-1 for anything else),
    // and how many bytes of it are whole blocks written.
    int64_t m_llFileStart = -1;
    uint64_t m_llCommitted = 0;
    std::vector<uint8_t> m_buffer; // whole blocks, and the one being built
    size_t m_nBlockStart = 0;
    bool m_bBlockOptions = false;
    uint64_t m_llPacketsBuffered = 0;
    uint64_t m_llPacketsWritten = 0;
    uint32_t m_nInterfaces = 0;
    bool m_bHeaderWritten = false;
    int m_nLastError = 0;
    bool m_bFailed = false;
};
