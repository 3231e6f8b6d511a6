#pragma once
// A built language module as bytes, for tests that damage it on purpose:
// rcc's part without the checksum line, its header fields, and where a
// node, its name record and its data block lie.
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string BinDir() {
    const char* pDir = std::getenv("VOMAR_BIN_DIR");
    return pDir ? pDir : "";
}

inline std::string Fixture(const std::string& strName) {
    return std::string(VOMAR_LANG_FIXTURES) + "/" + strName + ".DLL";
}

inline std::vector<uint8_t> ReadBytes(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct CModuleBytes {
    // The checksum line the build appends: "\nvomar-module-sha256 <64 hex>\n".
    static constexpr size_t kChecksumLine = 86;

    explicit CModuleBytes(const std::string& strPath) : m_body(ReadBytes(strPath)) {
        if (m_body.size() < kChecksumLine + 24)
            return;
        m_body.resize(m_body.size() - kChecksumLine);
        m_nVersion = Get32(4);
        m_llTree = Get32(8);
        m_llData = Get32(12);
        m_llNames = Get32(16);
    }

    uint32_t Get16(uint64_t nAt) const { return uint32_t(m_body[nAt]) << 8 | m_body[nAt + 1]; }
    uint32_t Get32(uint64_t nAt) const { return Get16(nAt) << 16 | Get16(nAt + 2); }
    void Put16(uint64_t nAt, uint32_t n) {
        m_body[nAt] = uint8_t(n >> 8);
        m_body[nAt + 1] = uint8_t(n);
    }
    void Put32(uint64_t nAt, uint32_t n) {
        Put16(nAt, n >> 16);
        Put16(nAt + 2, n);
    }

    uint64_t NodeAt(uint64_t nNode) const { return m_llTree + nNode * 22; }
    uint64_t NameAt(uint64_t nNode) const { return m_llNames + Get32(NodeAt(nNode)); }
    // The block's length field; its bytes follow.
    uint64_t DataAt(uint64_t nNode) const { return m_llData + Get32(NodeAt(nNode) + 10); }
    bool IsCompressed(uint64_t nNode, uint32_t nFlag) const {
        return Get16(NodeAt(nNode) + 4) == nFlag;
    }

    // The node of the largest block compressed with that flag (1 zlib, 4
    // zstd), or 0 (the root) when there is none.
    uint64_t FindCompressed(uint32_t nFlag) const {
        uint64_t nFound = 0;
        for (uint64_t n = 1; NodeAt(n + 1) <= m_body.size(); ++n)
            if (IsCompressed(n, nFlag) && (nFound == 0 || Get32(DataAt(n)) > Get32(DataAt(nFound))))
                nFound = n;
        return nFound;
    }

    // The first node of that name, or 0 (the root) when there is none.
    uint64_t FindNode(const QString& strName) const {
        for (uint64_t n = 1; NodeAt(n + 1) <= m_body.size(); ++n) {
            const uint64_t nAt = NameAt(n);
            if (nAt + 6 > m_body.size())
                continue;
            QString strNodeName;
            for (uint32_t i = 0; i < Get16(nAt) && nAt + 8 + 2 * i <= m_body.size(); ++i)
                strNodeName += QChar(char16_t(Get16(nAt + 6 + 2 * i)));
            if (strNodeName == strName)
                return n;
        }
        return 0;
    }

    std::vector<uint8_t> m_body;
    uint32_t m_nVersion = 0;
    uint64_t m_llTree = 0;
    uint64_t m_llData = 0;
    uint64_t m_llNames = 0;
};
