/*
 * Turns records into the binary or text capture file and reads the binary one back. Both writers
 * share one routine: it opens the file, lets a producer gather bytes into blocks of about a
 * mebibyte, writes each block through a sink and checks the close. Reading goes the other way,
 * filling a block from the file, decoding it into the caller's buffer and counting the records
 * that find no room there.
 */
#include "core/CaptureFile.h"

#include "core/PortLinePair.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Files move in blocks of this many bytes, a whole number of records: a
// full buffer of a million records is some thirty system calls, not a
// million.
constexpr size_t kBlockBytes = 1024 * 1024;
static_assert(kBlockBytes % kComRecordSize == 0);

// Closes the descriptor once, and says whether that went well: a close is
// where a network file system reports a failed write.
class CFileHandle {
  public:
    explicit CFileHandle(int fd) : m_fd(fd) {}
    ~CFileHandle() { Close(); }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    int Get() const { return m_fd; }
    bool Close() {
        if (m_fd < 0)
            return true;
        // The member is cleared before the close, so the destructor never closes the same number
        // again, even after a close that failed.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

  private:
    int m_fd;
};

// Reads errno as it stands, so it has to run before another call can change it. It returns false
// so that callers can return its result directly.
bool Fail(CCaptureFileError& error, CCaptureFileError::EStage eStage, const std::string& strPath) {
    error.m_eStage = eStage;
    error.m_nError = errno;
    error.m_strPath = strPath;
    return false;
}

// A write may take fewer bytes than offered, so the loop goes on with the rest; one interrupted
// before it wrote anything is repeated.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool WriteCaptureFile(const std::string& strPath, std::span<const ComRecord> records,
                      bool (*produce)(std::span<const ComRecord>, const CCaptureSink&),
                      CCaptureFileError& error) {
    error = {};
    CFileHandle file(::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.Get() < 0)
        return Fail(error, CCaptureFileError::Open, strPath);
    // The producers return false only when the sink does, so a failure here is one of WriteAll.
    if (!produce(records, [&file](std::string_view block) { return WriteAll(file.Get(), block); }))
        return Fail(error, CCaptureFileError::Write, strPath);
    // Closed here and not left to the destructor, which would drop the result.
    if (!file.Close())
        return Fail(error, CCaptureFileError::Write, strPath);
    return true;
}

} // namespace

std::string CaptureBaseName(const std::string& strChosen) {
    const size_t nSlash = strChosen.rfind('/');
    const size_t nNameStart = nSlash == std::string::npos ? 0 : nSlash + 1;
    const size_t nDot = strChosen.rfind('.');
    // A dot before the last slash belongs to a directory: in "/data.old/run" the dot is at 5 and
    // the name starts at 10, so the path is kept whole.
    if (nDot == std::string::npos || nDot < nNameStart)
        return strChosen;
    return strChosen.substr(0, nDot);
}

bool ProduceCaptureBinary(std::span<const ComRecord> records, const CCaptureSink& sink) {
    std::string strBlock;
    // Reserves no more than the records fill: ten records take 320 bytes, not a mebibyte.
    strBlock.reserve(std::min(kBlockBytes, records.size() * kComRecordSize));
    for (const ComRecord& record : records) {
        uint8_t bytes[kComRecordSize];
        WriteComRecord(record, bytes);
        strBlock.append(reinterpret_cast<const char*>(bytes), kComRecordSize);
        // As the block size is a whole number of records, this is met at exactly kBlockBytes and
        // the block does not outgrow its reserve.
        if (strBlock.size() >= kBlockBytes) {
            if (!sink(strBlock))
                return false;
            strBlock.clear();
        }
    }
    return strBlock.empty() || sink(strBlock);
}

bool ProduceCaptureText(std::span<const ComRecord> records, const CCaptureSink& sink) {
    std::string strBlock;
    for (size_t i = 0; i < records.size();) {
        const CPortLinePair pair = BuildPortLinePair(records, i, kCaptureTextLimit);
        strBlock += pair.strFirst;
        strBlock += "\r\n";
        strBlock += pair.strSecond;
        strBlock += "\r\n";
        // Every rendering fits beside the widest labels, so a pair always
        // takes at least one record; the guard only keeps the loop finite.
        i = std::max(pair.nNext, i + 1);
        // Line pairs vary in length, so a block may end somewhat above kBlockBytes; tested after a
        // whole pair, it never splits one.
        if (strBlock.size() >= kBlockBytes) {
            if (!sink(strBlock))
                return false;
            strBlock.clear();
        }
    }
    return strBlock.empty() || sink(strBlock);
}

bool WriteCaptureBinary(const std::string& strPath, std::span<const ComRecord> records,
                        CCaptureFileError& error) {
    return WriteCaptureFile(strPath, records, ProduceCaptureBinary, error);
}

bool WriteCaptureText(const std::string& strPath, std::span<const ComRecord> records,
                      CCaptureFileError& error) {
    return WriteCaptureFile(strPath, records, ProduceCaptureText, error);
}

size_t CaptureRecordCount(uint64_t nBytes) {
    // Rounds up: 33 bytes give (33 + 31) / 32 = 2 records, 32 bytes give 1 and none give 0.
    return static_cast<size_t>((nBytes + kComRecordSize - 1) / kComRecordSize);
}

size_t DecodeCaptureBytes(std::span<const uint8_t> bytes, std::span<ComRecord> out) {
    const size_t nRecords = std::min(CaptureRecordCount(bytes.size()), out.size());
    for (size_t i = 0; i < nRecords; ++i) {
        // Zeroed anew for each record, so a short last one is filled up: of 40 bytes the second
        // record copies 8 and keeps 24 zeros.
        uint8_t record[kComRecordSize] = {};
        const size_t nAt = i * kComRecordSize;
        std::copy_n(bytes.data() + nAt, std::min(kComRecordSize, bytes.size() - nAt), record);
        out[i] = ReadComRecord(record);
    }
    return nRecords;
}

bool ReadCaptureBinary(const std::string& strPath, std::span<ComRecord> out,
                       CCaptureReadResult& result, CCaptureFileError& error) {
    result = {};
    error = {};
    CRegularFile opened = OpenRegularFile(strPath);
    if (!opened.fd.IsValid()) {
        // The open's error comes back as a value, and Fail takes its code from errno.
        errno = opened.nError;
        return Fail(error,
                    opened.bNotRegular ? CCaptureFileError::NotRegular : CCaptureFileError::Open,
                    strPath);
    }
    CFileHandle file(opened.fd.Release());
    const uint64_t nSize = opened.nSize;

    // Decodes into the part of out still free. With room for 3 and a block of 5 records, 3 are
    // stored and 2 counted as left out.
    auto take = [&](std::span<const uint8_t> bytes) {
        const size_t nStored = DecodeCaptureBytes(bytes, out.subspan(result.nRecords));
        result.nRecords += nStored;
        result.nLeftOut += CaptureRecordCount(bytes.size()) - nStored;
    };
    // A small file needs no block of a mebibyte.
    size_t nBlock = kBlockBytes;
    // The block stays a whole number of records, so none is split between two blocks: 100 bytes
    // give 4 records and 128 bytes of room. An empty file still gets room for one record.
    if (nSize < kBlockBytes)
        nBlock = std::max(kComRecordSize, CaptureRecordCount(nSize) * kComRecordSize);
    std::vector<uint8_t> block(nBlock);
    size_t nFill = 0;
    uint64_t nBytesRead = 0;
    bool bOk = true;
    for (;;) {
        // Asked only with an empty block, as gathered bytes must first go through take. An empty
        // out ends here before any read. The size comparison keeps the unsigned difference from
        // wrapping if the file grew after its size was taken.
        if (result.nRecords == out.size() && nFill == 0) {
            // The buffer is full: the rest of the file is only counted.
            if (nSize > nBytesRead)
                result.nLeftOut += CaptureRecordCount(nSize - nBytesRead);
            return true;
        }
        const ssize_t n = ::read(file.Get(), block.data() + nFill, block.size() - nFill);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            bOk = Fail(error, CCaptureFileError::Read, strPath);
            // Only whole records are kept of a read that broke off.
            nFill -= nFill % kComRecordSize;
            // Leaves the loop, not the function, so the whole records read before the error are
            // still stored below.
            break;
        }
        if (n == 0)
            break;
        nFill += static_cast<size_t>(n);
        nBytesRead += static_cast<uint64_t>(n);
        if (nFill == block.size()) {
            take(block);
            nFill = 0;
        }
    }
    // Takes what the last, unfilled block holds; at the end of the file this may include a partial
    // record.
    take(std::span<const uint8_t>(block.data(), nFill));
    return bOk;
}
