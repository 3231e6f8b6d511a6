#include "core/LogFile.h"

#include "render/DecimalDigits.h"
#include "render/TimeFormat.h"
#include "render/ValueFormat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLinesPerBlock = 500;

// Cuts the file to llLength bytes where it can. Where it cannot, the broken
// part stays; the write that failed is reported on its own.
void CutFileAt(int fd, off_t llLength) {
    if (::ftruncate(fd, llLength) != 0)
        return;
}
// How far back a broken last line is looked for; a log line is far shorter,
// and a file without a line end that near is no log to repair.
constexpr off_t kRepairWindow = 64 * 1024;

// Field 4 with its own ';' and field 5, for each display mode (any other
// mode takes the ASCII word) and time base; the names are the renderers'.
struct SModeAndBase {
    char text[32];
    uint8_t nLength;
};
constexpr int kTimeBases = 7;
const auto kModeAndBase = [] {
    std::array<std::array<SModeAndBase, kTimeBases + 1>, 3> table{};
    const std::string_view words[3] = {"Hexadezimal;", "Reine Hexanzeige;", "ASCII;"};
    for (size_t nMode = 0; nMode < 3; ++nMode) {
        for (int nBase = 0; nBase <= kTimeBases; ++nBase) {
            // The last entry serves every time base without a name.
            const std::string_view name = TimeBaseNameText(nBase < kTimeBases ? nBase : -1);
            SModeAndBase& entry = table[nMode][static_cast<size_t>(nBase)];
            // std::copy, as a time base without a name has no data to point at.
            char* pEnd = std::copy(words[nMode].begin(), words[nMode].end(), entry.text);
            std::copy(name.begin(), name.end(), pEnd);
            entry.nLength = static_cast<uint8_t>(words[nMode].size() + name.size());
        }
    }
    return table;
}();

const SModeAndBase& ModeAndBase(int nMode, int nTimeBase) {
    const size_t nRow = nMode == DISPLAY_HEX ? 0 : nMode == DISPLAY_PURE_HEX ? 1 : 2;
    const size_t nColumn =
        nTimeBase >= 0 && nTimeBase < kTimeBases ? static_cast<size_t>(nTimeBase) : kTimeBases;
    return kModeAndBase[nRow][nColumn];
}

// The texts are a few characters long: a loop beats a call of memcpy.
char* Put(char* p, std::string_view text) {
    for (const char c : text)
        *p++ = c;
    return p;
}

bool WriteAll(int fd, const std::string& strData) {
    size_t nDone = 0;
    while (nDone < strData.size()) {
        const ssize_t n = ::write(fd, strData.data() + nDone, strData.size() - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        nDone += static_cast<size_t>(n);
    }
    return true;
}

// The size of a regular file, or -1 for anything else (a pipe, a device),
// which is never cut.
off_t RegularFileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

// Cuts a file that ends mid-line back to the end of its last whole line.
void CutToLastWholeLine(int fd) {
    const off_t llSize = RegularFileSize(fd);
    if (llSize <= 0)
        return;
    char cLast = 0;
    if (::pread(fd, &cLast, 1, llSize - 1) != 1 || cLast == '\n')
        return;
    const off_t llFrom = llSize > kRepairWindow ? llSize - kRepairWindow : 0;
    std::string strTail(static_cast<size_t>(llSize - llFrom), '\0');
    if (::pread(fd, strTail.data(), strTail.size(), llFrom) != static_cast<ssize_t>(strTail.size()))
        return;
    const size_t nLineEnd = strTail.rfind('\n');
    if (nLineEnd != std::string::npos)
        CutFileAt(fd, llFrom + static_cast<off_t>(nLineEnd) + 1);
}

} // namespace

size_t PutLogLine(char* pLine, const ComRecord& record, int64_t llFrequency) {
    char* p = Put(pLine, ValueText(record.displayMode, record.value));
    *p++ = ';';
    p = PutZeroFilled(p, record.index, 5);
    *p++ = ';';
    p = PutZeroFilled(p, record.port, 1);
    *p++ = ';';
    // A whole entry is copied, of a size known here, which is cheaper than
    // just its characters; the line has room for it.
    const SModeAndBase& modeAndBase = ModeAndBase(record.displayMode, record.timeBase);
    std::memcpy(p, modeAndBase.text, sizeof modeAndBase.text);
    p += modeAndBase.nLength;
    *p++ = ';';
    p = PutTimeStamp(p, record.delta, record.timeBase, llFrequency);
    *p++ = ';';
    p = PutAbsoluteTime(p, record.sinceStart, llFrequency);
    *p++ = '\r';
    *p++ = '\n';
    return static_cast<size_t>(p - pLine);
}

void AppendLogLine(std::string& strBlock, const ComRecord& record, int64_t llFrequency) {
    char line[kMaxLogLine];
    strBlock.append(line, PutLogLine(line, record, llFrequency));
}

void AppendLogLines(std::string& strBlock, const ComRecord* pRecords, int nRecords,
                    int64_t llFrequency) {
    // A slice of lines at a time through the stack: growing the block by a
    // slice's worst case first would zero that room for nothing.
    constexpr int kSlice = 128;
    char slice[kSlice * kMaxLogLine];
    for (int nFrom = 0; nFrom < nRecords; nFrom += kSlice) {
        const int nTo = std::min(nRecords, nFrom + kSlice);
        size_t nUsed = 0;
        for (int i = nFrom; i < nTo; ++i)
            nUsed += PutLogLine(slice + nUsed, pRecords[i], llFrequency);
        strBlock.append(slice, nUsed);
    }
}

std::string LogGapLine(int64_t llMissing) {
    return "*** " + std::to_string(llMissing) +
           " records not logged here: the log could not keep up ***\r\n";
}

int WriteLogBlocks(const ComRecord* pRecords, int nRecords, int64_t llFrequency,
                   const std::atomic<bool>& bStop,
                   const std::function<bool(const std::string&)>& write, std::string* pBlock) {
    std::string strOwnBlock;
    std::string& strBlock = pBlock ? *pBlock : strOwnBlock;
    // Lines are written into the block in place: it is kept at the size of a
    // block's worst case and cut to the lines for each hand-over.
    constexpr size_t kBlockRoom = kLinesPerBlock * kMaxLogLine;
    strBlock.resize(kBlockRoom);
    size_t nUsed = 0;
    const auto handOver = [&] {
        strBlock.resize(nUsed);
        const bool bWritten = write(strBlock);
        strBlock.resize(kBlockRoom);
        nUsed = 0;
        return bWritten;
    };
    int nWritten = 0;
    int nGathered = 0;
    for (int i = 0; i < nRecords; ++i) {
        if (bStop.load(std::memory_order_relaxed))
            break;
        nUsed += PutLogLine(strBlock.data() + nUsed, pRecords[i], llFrequency);
        ++nGathered;
        if (i % kLinesPerBlock == 0) {
            if (!handOver())
                return nWritten;
            nWritten += nGathered;
            nGathered = 0;
        }
    }
    if (nUsed > 0 && handOver())
        nWritten += nGathered;
    return nWritten;
}

int AppendLogRecords(const std::string& strFileName, const ComRecord* pRecords, int nRecords,
                     int64_t llFrequency, const std::atomic<bool>& bStop, int& nError,
                     int64_t llMissingBefore, std::string* pBlock) {
    nError = 0;
    // Read access only serves the repair of a broken last line; a file that
    // may only be written is written all the same.
    int fd = ::open(strFileName.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        fd = ::open(strFileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        nError = errno;
        return 0;
    }
    CutToLastWholeLine(fd);
    const auto writeBlock = [fd, &nError](const std::string& strBlock) {
        const off_t llBlockStart = RegularFileSize(fd);
        if (WriteAll(fd, strBlock))
            return true;
        nError = errno;
        // A full disk takes part of a block: the lines that did not fit
        // whole go again, or the next run's first line is glued to a broken
        // one.
        if (llBlockStart >= 0)
            CutFileAt(fd, llBlockStart);
        return false;
    };
    int nWritten = 0;
    if (llMissingBefore <= 0 || writeBlock(LogGapLine(llMissingBefore)))
        nWritten = WriteLogBlocks(pRecords, nRecords, llFrequency, bStop, writeBlock, pBlock);
    ::close(fd);
    return nWritten;
}
