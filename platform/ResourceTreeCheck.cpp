#include "platform/ResourceTreeCheck.h"

#include <vector>
#include <zlib.h>

// Layout, all numbers big-endian. Header: "qres", version, tree offset, data
// offset, names offset, and from version 3 the flags of the compression used.
// A tree node: name offset (4), flags (2), then for a directory the child
// count and the index of its first child (4 + 4), for a file territory and
// language (2 + 2) and the data offset (4); from version 2 a modification
// time (8) follows. A name record: length in UTF-16 units (2), hash (4), the
// UTF-16 text. A data block: length (4) and the bytes; a zlib block begins
// with its uncompressed length (4), a zstd block is one zstd frame.

namespace {

constexpr uint16_t kFlagCompressed = 0x01;
constexpr uint16_t kFlagDirectory = 0x02;
constexpr uint16_t kFlagCompressedZstd = 0x04;
constexpr uint32_t kZstdMagic = 0xFD2FB528;

uint32_t Be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

class CTreeCheck {
  public:
    CTreeCheck(const uint8_t* pData, size_t nSize, std::string& strReason)
        : m_p(pData), m_llSize(nSize), m_strReason(strReason) {}

    bool Run() {
        if (!CheckHeader())
            return false;
        m_visited.assign(size_t((m_llSize - m_llTree) / m_llNodeSize), false);
        if (m_visited.empty())
            return Fail("its tree lies beyond the end of the file");
        uint32_t nHash = 0;
        if (!CheckName(0, nHash))
            return false;
        if (!(Be16(Node(0) + 4) & kFlagDirectory))
            return Fail("its root is not a folder");
        m_visited[0] = true;
        std::vector<uint64_t> pending{0};
        while (!pending.empty()) {
            const uint64_t nNode = pending.back();
            pending.pop_back();
            if (!CheckNode(nNode, pending))
                return false;
        }
        return true;
    }

  private:
    bool Fail(const std::string& strWhat) {
        m_strReason = strWhat;
        return false;
    }
    bool FailAt(uint64_t nNode, const std::string& strWhat) {
        return Fail("tree entry " + std::to_string(nNode) + " " + strWhat);
    }
    const uint8_t* Node(uint64_t nNode) const { return m_p + m_llTree + nNode * m_llNodeSize; }
    // Whether [nOffset, nOffset + nLength) lies inside the file; 64-bit sums
    // of 32-bit fields cannot wrap.
    bool Inside(uint64_t nOffset, uint64_t nLength) const {
        return nOffset <= m_llSize && nLength <= m_llSize - nOffset;
    }

    bool CheckHeader() {
        if (m_llSize < 20 || Be32(m_p) != 0x71726573) // "qres"
            return Fail("it is not a resource file");
        const uint32_t nVersion = Be32(m_p + 4);
        if (nVersion < 1 || nVersion > 3)
            return Fail("its format version " + std::to_string(nVersion) + " is unknown");
        const uint64_t nHeader = nVersion >= 3 ? 24 : 20;
        if (m_llSize < nHeader)
            return Fail("its header is cut off");
        m_llTree = Be32(m_p + 8);
        m_llData = Be32(m_p + 12);
        m_llNames = Be32(m_p + 16);
        for (const uint64_t nOffset : {m_llTree, m_llData, m_llNames})
            if (nOffset < nHeader || nOffset >= m_llSize)
                return Fail("a section offset of its header lies outside the file");
        if (nVersion >= 3 && (Be32(m_p + 20) & ~uint32_t(kFlagCompressed | kFlagCompressedZstd)))
            return Fail("its header names an unknown compression");
        m_llNodeSize = nVersion == 1 ? 14 : 22;
        return true;
    }

    // The node's name record: inside the file, its hash the one of its text.
    bool CheckName(uint64_t nNode, uint32_t& nHash) {
        const uint64_t nAt = m_llNames + Be32(Node(nNode));
        if (!Inside(nAt, 6))
            return FailAt(nNode, "has its name outside the file");
        const uint32_t nLength = Be16(m_p + nAt);
        if (!Inside(nAt + 6, uint64_t(nLength) * 2))
            return FailAt(nNode, "has a name running past the end of the file");
        if (nLength == 0 && nNode != 0)
            return FailAt(nNode, "has an empty name");
        // Qt's string hash, over UTF-16 units.
        uint32_t h = 0;
        for (uint32_t i = 0; i < nLength; ++i) {
            h = (h << 4) + Be16(m_p + nAt + 6 + 2 * i);
            h ^= (h & 0xf0000000) >> 23;
            h &= 0x0fffffff;
        }
        nHash = Be32(m_p + nAt + 2);
        if (h != nHash)
            return FailAt(nNode, "has a name that does not match its hash");
        return true;
    }

    bool CheckNode(uint64_t nNode, std::vector<uint64_t>& pending) {
        const uint8_t* pNode = Node(nNode);
        const uint32_t nFlags = Be16(pNode + 4);
        if (nFlags == kFlagDirectory)
            return CheckChildren(nNode, Be32(pNode + 6), Be32(pNode + 10), pending);
        if (nFlags & kFlagDirectory)
            return FailAt(nNode, "is a folder with flags of a file");
        if (nFlags != 0 && nFlags != kFlagCompressed && nFlags != kFlagCompressedZstd)
            return FailAt(nNode, "has unknown flags");
        const uint64_t nAt = m_llData + Be32(pNode + 10);
        if (!Inside(nAt, 4))
            return FailAt(nNode, "has its data outside the file");
        const uint32_t nLength = Be32(m_p + nAt);
        if (!Inside(nAt + 4, nLength))
            return FailAt(nNode, "has data running past the end of the file");
        const uint8_t* pBlock = m_p + nAt + 4;
        if (nFlags == kFlagCompressed)
            return CheckZlib(nNode, pBlock, nLength);
        if (nFlags == kFlagCompressedZstd)
            return CheckZstd(nNode, pBlock, nLength);
        return true;
    }

    bool CheckChildren(uint64_t nNode, uint64_t nCount, uint64_t nFirst,
                       std::vector<uint64_t>& pending) {
        if (nCount == 0)
            return true;
        if (nFirst == 0 || nFirst + nCount > m_visited.size())
            return FailAt(nNode, "has children outside the tree");
        uint32_t nPrevious = 0;
        for (uint64_t nChild = nFirst; nChild < nFirst + nCount; ++nChild) {
            if (m_visited[nChild])
                return FailAt(nNode, "has a child that is reached twice");
            uint32_t nHash = 0;
            if (!CheckName(nChild, nHash))
                return false;
            // Qt finds a child by a binary search over the hashes.
            if (nHash < nPrevious)
                return FailAt(nNode, "has its children out of order");
            nPrevious = nHash;
            m_visited[nChild] = true;
            pending.push_back(nChild);
        }
        return true;
    }

    bool CheckZlib(uint64_t nNode, const uint8_t* pBlock, uint32_t nLength) {
        if (nLength < 4)
            return FailAt(nNode, "has a compressed block without its size");
        const uint32_t nExpected = Be32(pBlock);
        if (nExpected > kMaxResourceEntrySize)
            return FailAt(nNode, "is too large once uncompressed");
        // Inflated into a small window, so a wrong size costs no memory.
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK)
            return FailAt(nNode, "could not be inflated");
        stream.next_in = const_cast<Bytef*>(pBlock + 4);
        stream.avail_in = nLength - 4;
        unsigned char window[16384];
        int nResult = Z_OK;
        do {
            stream.next_out = window;
            stream.avail_out = sizeof window;
            nResult = inflate(&stream, Z_NO_FLUSH);
        } while (nResult == Z_OK && stream.total_out <= nExpected);
        const bool bOk = nResult == Z_STREAM_END && stream.total_out == nExpected;
        inflateEnd(&stream);
        return bOk || FailAt(nNode, "has a compressed block that does not inflate to its size");
    }

    // Qt sizes its buffer from the frame's content size; the frame itself is
    // checked by zstd as it decompresses.
    bool CheckZstd(uint64_t nNode, const uint8_t* pBlock, uint32_t nLength) {
        if (nLength < 5 || (pBlock[0] | pBlock[1] << 8 | pBlock[2] << 16 |
                            uint32_t(pBlock[3]) << 24) != kZstdMagic)
            return FailAt(nNode, "has a compressed block that is no zstd frame");
        const uint8_t nDescriptor = pBlock[4];
        const bool bSingleSegment = nDescriptor & 0x20;
        const unsigned nSizeFlag = nDescriptor >> 6;
        static constexpr unsigned kDictionaryBytes[] = {0, 1, 2, 4};
        const uint64_t nAt = 5 + (bSingleSegment ? 0 : 1) + kDictionaryBytes[nDescriptor & 3];
        const unsigned nSizeBytes = nSizeFlag == 0 ? (bSingleSegment ? 1 : 0) : 1u << nSizeFlag;
        if (nSizeBytes == 0)
            return FailAt(nNode, "has a compressed block of unknown size");
        if (nAt + nSizeBytes > nLength)
            return FailAt(nNode, "has a compressed block that is cut off");
        uint64_t nContent = 0;
        for (unsigned i = 0; i < nSizeBytes; ++i)
            nContent |= uint64_t(pBlock[nAt + i]) << (8 * i);
        if (nSizeBytes == 2)
            nContent += 256;
        if (nContent > kMaxResourceEntrySize)
            return FailAt(nNode, "is too large once uncompressed");
        return true;
    }

    const uint8_t* m_p;
    uint64_t m_llSize;
    std::string& m_strReason;
    uint64_t m_llTree = 0;
    uint64_t m_llData = 0;
    uint64_t m_llNames = 0;
    uint64_t m_llNodeSize = 0;
    std::vector<bool> m_visited; // one per node the tree's bytes can hold
};

} // namespace

bool CheckResourceTree(const uint8_t* pData, size_t nSize, std::string& strReason) {
    strReason.clear();
    return CTreeCheck(pData, nSize, strReason).Run();
}
