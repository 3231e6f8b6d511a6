/*
 * Builds pcapng blocks in m_buffer and sends them to a descriptor. A public call opens a block
 * with BeginBlock, appends its fields and options, and closes it with EndBlock, which fills in the
 * length and calls WriteOut once enough is gathered. What stays below the threshold needs a final
 * Flush. Bad arguments end in Refuse, which leaves the writer usable, while a failed write ends in
 * Fail, which stops it for good.
 */
#include "pcapng/CPcapngWriter.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kSectionHeaderBlock = 0x0A0D0D0A;
constexpr uint32_t kInterfaceBlock = 0x00000001;
constexpr uint32_t kEnhancedPacketBlock = 0x00000006;
constexpr uint32_t kByteOrderMagic = 0x1A2B3C4D;

constexpr uint16_t kOptEndOfOptions = 0;
constexpr uint16_t kOptComment = 1;
constexpr uint16_t kShbUserApplication = 4;
constexpr uint16_t kIfName = 2;
constexpr uint16_t kIfDescription = 3;
constexpr uint16_t kIfTsResolution = 9;
constexpr uint16_t kEpbFlags = 2;

// Microseconds: 10^-6.
constexpr uint8_t kMicroseconds = 6;
// Gathered blocks go out once they pass this; large enough that the system
// call costs little per packet.
constexpr size_t kWriteThreshold = 64 * 1024;
// An option's value length is 16 bits.
constexpr size_t kMaxOptionBytes = 0xFFFC;

size_t Padded(size_t nBytes) {
    // Rounds up to the next multiple of 4, as pcapng aligns everything to 32 bits: 5 gives 8, and
    // 8 stays 8.
    return (nBytes + 3) & ~size_t{3};
}

// Little-endian, whatever the host: the byte-order magic says so.
void Put16(std::vector<uint8_t>& out, uint16_t nValue) {
    out.push_back(static_cast<uint8_t>(nValue));
    out.push_back(static_cast<uint8_t>(nValue >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t nValue) {
    // The low half goes first, so 0x1A2B3C4D comes out as 4D 3C 2B 1A.
    Put16(out, static_cast<uint16_t>(nValue));
    Put16(out, static_cast<uint16_t>(nValue >> 16));
}

void PutBytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    // Appends 0 to 3 zero bytes, three for a 5-byte value. The padding is counted from the value's
    // own size, which works because the other fields keep the block aligned.
    out.resize(out.size() + Padded(bytes.size()) - bytes.size(), 0);
}

// Writes all of it, waiting on a descriptor left non-blocking.
bool WriteAll(int nFd, const uint8_t* pData, size_t nBytes) {
    // A write may take only part of the data, so the loop goes on from where it stopped. An
    // interrupted call (EINTR) matches no branch that returns and is simply tried again.
    while (nBytes > 0) {
        const ssize_t nDone = ::write(nFd, pData, nBytes);
        if (nDone > 0) {
            pData += nDone;
            nBytes -= static_cast<size_t>(nDone);
        } else if (nDone < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Waits without a time limit until the descriptor takes data. An error on it, such as
            // a pipe whose reader has gone, also ends the wait, and the next write reports it.
            pollfd wait{nFd, POLLOUT, 0};
            if (::poll(&wait, 1, -1) < 0 && errno != EINTR)
                return false;
        } else if (nDone < 0 && errno != EINTR) {
            return false;
        } else if (nDone == 0) {
            // A result of 0 sets no errno, so one is supplied for Fail to report.
            errno = EIO;
            return false;
        }
    }
    return true;
}

} // namespace

CPcapngWriter::CPcapngWriter(int nFd, bool bFlushEachBlock)
    : m_nFd(nFd), m_bFlushEachBlock(bFlushEachBlock) {
    struct stat info {};
    // The current position is taken, not 0, so that a later cut never touches what the file held
    // before this section. If lseek fails, its -1 means the same as the default: no cutting back.
    if (::fstat(nFd, &info) == 0 && S_ISREG(info.st_mode))
        m_llFileStart = ::lseek(nFd, 0, SEEK_CUR);
    // A block starts with less than kWriteThreshold bytes gathered, so even the largest packet
    // with a long comment fits without the buffer growing.
    m_buffer.reserve(kWriteThreshold + 2 * kMaxPacketBytes);
}

bool CPcapngWriter::WriteSectionHeader(std::string_view strApplication) {
    // Passing the stored error on keeps the first failure's code in both errno and GetLastError().
    if (m_bFailed)
        return Refuse(m_nLastError);
    if (m_bHeaderWritten)
        return Refuse(EINVAL);
    BeginBlock(kSectionHeaderBlock);
    Put32(m_buffer, kByteOrderMagic);
    Put16(m_buffer, 1); // version 1.0
    Put16(m_buffer, 0);
    // Section length unknown: the section is written as it goes.
    Put32(m_buffer, 0xFFFFFFFF);
    Put32(m_buffer, 0xFFFFFFFF);
    AddTextOption(kShbUserApplication, strApplication);
    m_bHeaderWritten = true;
    return EndBlock(false);
}

bool CPcapngWriter::AddInterface(std::string_view strName, std::string_view strDescription,
                                 uint16_t nLinkType) {
    if (m_bFailed)
        return Refuse(m_nLastError);
    if (!m_bHeaderWritten)
        return Refuse(EINVAL);
    BeginBlock(kInterfaceBlock);
    Put16(m_buffer, nLinkType);
    Put16(m_buffer, 0);
    Put32(m_buffer, static_cast<uint32_t>(kMaxPacketBytes)); // snap length
    AddTextOption(kIfName, strName);
    AddTextOption(kIfDescription, strDescription);
    const uint8_t resolution[] = {kMicroseconds};
    AddOption(kIfTsResolution, resolution);
    // Counted before the block may be written; should that write fail, the writer is stopped
    // anyway and the count no longer matters.
    ++m_nInterfaces;
    return EndBlock(false);
}

bool CPcapngWriter::WritePacket(uint32_t nInterface, uint64_t llMicroseconds,
                                std::span<const uint8_t> data, std::string_view strComment,
                                uint32_t nFlags) {
    if (m_bFailed)
        return Refuse(m_nLastError);
    // The checks come before BeginBlock, so a refused packet leaves no half-built block in the
    // buffer. Without interfaces the count is 0 and every index is refused, which also enforces
    // the order of calls.
    if (nInterface >= m_nInterfaces)
        return Refuse(EINVAL);
    if (data.size() > kMaxPacketBytes)
        return Refuse(EMSGSIZE);
    BeginBlock(kEnhancedPacketBlock);
    Put32(m_buffer, nInterface);
    // The time is stored as two 32-bit words with the high one first, although each word is
    // little-endian: 0x500000001 goes out as 5, then 1.
    Put32(m_buffer, static_cast<uint32_t>(llMicroseconds >> 32));
    Put32(m_buffer, static_cast<uint32_t>(llMicroseconds));
    const auto nLength = static_cast<uint32_t>(data.size());
    Put32(m_buffer, nLength); // captured
    Put32(m_buffer, nLength); // on the line
    PutBytes(m_buffer, data);
    if (!strComment.empty())
        AddTextOption(kOptComment, strComment);
    if (nFlags != 0) {
        // Put32 gives the option its little-endian bytes; viewing nFlags in memory would depend on
        // the host.
        std::vector<uint8_t> flags;
        Put32(flags, nFlags);
        AddOption(kEpbFlags, flags);
    }
    return EndBlock(true);
}

bool CPcapngWriter::Flush() {
    if (m_bFailed)
        return Refuse(m_nLastError);
    return m_buffer.empty() || WriteOut();
}

void CPcapngWriter::BeginBlock(uint32_t nType) {
    // Earlier blocks may still be in the buffer, so EndBlock needs to know where this one starts.
    m_nBlockStart = m_buffer.size();
    m_bBlockOptions = false;
    Put32(m_buffer, nType);
    Put32(m_buffer, 0); // the length, set by EndBlock
}

void CPcapngWriter::AddOption(uint16_t nCode, std::span<const uint8_t> value) {
    Put16(m_buffer, nCode);
    // The length is that of the value without its padding: a 5-byte text stores 5 but takes 4 + 8
    // bytes. It must fit 16 bits, which AddTextOption sees to for texts.
    Put16(m_buffer, static_cast<uint16_t>(value.size()));
    PutBytes(m_buffer, value);
    m_bBlockOptions = true;
}

void CPcapngWriter::AddTextOption(uint16_t nCode, std::string_view strText) {
    size_t nBytes = std::min(strText.size(), kMaxOptionBytes);
    // A text cut to fit ends before a UTF-8 character, not inside one.
    while (nBytes < strText.size() && nBytes > 0 &&
           (static_cast<uint8_t>(strText[nBytes]) & 0xC0) == 0x80)
        --nBytes;
    AddOption(nCode, {reinterpret_cast<const uint8_t*>(strText.data()), nBytes});
}

bool CPcapngWriter::EndBlock(bool bPacket) {
    if (m_bBlockOptions) {
        Put16(m_buffer, kOptEndOfOptions);
        Put16(m_buffer, 0);
    }
    // The 4 counts the closing length field not yet appended. A packet without data and options
    // comes to 28 + 4 = 32 bytes.
    const auto nLength = static_cast<uint32_t>(m_buffer.size() - m_nBlockStart + 4);
    Put32(m_buffer, nLength);
    // Overwrites the placeholder from BeginBlock, 4 bytes into the block. Both length fields must
    // agree, since readers may walk the blocks in either direction.
    for (int i = 0; i < 4; ++i)
        m_buffer[m_nBlockStart + 4 + i] = static_cast<uint8_t>(nLength >> (8 * i));
    if (bPacket)
        ++m_llPacketsBuffered;
    if (m_bFlushEachBlock || m_buffer.size() >= kWriteThreshold)
        return WriteOut();
    return true;
}

bool CPcapngWriter::WriteOut() {
    // Runs only between blocks, from EndBlock or Flush, so the buffer holds whole blocks here. The
    // committed size and packet count move on only after all of it went out, which is what Fail
    // relies on.
    if (!WriteAll(m_nFd, m_buffer.data(), m_buffer.size()))
        return Fail(errno);
    m_llCommitted += m_buffer.size();
    m_llPacketsWritten += m_llPacketsBuffered;
    m_llPacketsBuffered = 0;
    m_buffer.clear();
    return true;
}

bool CPcapngWriter::Refuse(int nError) {
    m_nLastError = nError;
    errno = nError;
    return false;
}

bool CPcapngWriter::Fail(int nError) {
    m_nLastError = nError;
    m_bFailed = true;
    m_buffer.clear();
    m_llPacketsBuffered = 0;
    // A piece of a block would make the whole file unreadable to some
    // readers; a file keeps its whole blocks only. A pipe's reader has what
    // it has.
    if (m_llFileStart >= 0) {
        // With a start at 100 and 400 bytes committed, the file is cut to 500 bytes, dropping
        // everything from the failed write.
        const auto llEnd = m_llFileStart + static_cast<int64_t>(m_llCommitted);
        if (::ftruncate(m_nFd, llEnd) == 0)
            ::lseek(m_nFd, llEnd, SEEK_SET);
    }
    // Set last, because ftruncate and lseek may have changed errno.
    errno = nError;
    return false;
}
