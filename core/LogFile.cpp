#include "core/LogFile.h"

#include "render/TimeFormat.h"
#include "render/ValueFormat.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

// "%05ld" for the non-negative indexes a buffer gives, without going
// through the printf machinery for every line.
void AppendIndex(std::string& strOut, int32_t nIndex) {
    if (nIndex < 0) {
        char text[16];
        const int n = std::snprintf(text, sizeof text, "%05ld", static_cast<long>(nIndex));
        strOut.append(text, static_cast<size_t>(n));
        return;
    }
    char digits[12];
    int n = 0;
    uint32_t v = static_cast<uint32_t>(nIndex);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int pad = n; pad < 5; ++pad)
        strOut.push_back('0');
    while (n > 0)
        strOut.push_back(digits[--n]);
}

void AppendSmall(std::string& strOut, unsigned nValue) {
    char digits[4];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + nValue % 10);
        nValue /= 10;
    } while (nValue != 0);
    while (n > 0)
        strOut.push_back(digits[--n]);
}

const char* ModeWord(int nMode) {
    switch (nMode) {
    case DISPLAY_HEX:
        return "Hexadezimal;";
    case DISPLAY_PURE_HEX:
        return "Reine Hexanzeige;";
    default:
        return "ASCII;";
    }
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

void AppendLogLine(std::string& strBlock, const ComRecord& record, int64_t llFrequency) {
    strBlock += FormatValue(record.displayMode, record.value);
    strBlock.push_back(';');
    AppendIndex(strBlock, record.index);
    strBlock.push_back(';');
    AppendSmall(strBlock, record.port);
    strBlock.push_back(';');
    strBlock += ModeWord(record.displayMode);
    strBlock += GetTimeBaseName(record.timeBase);
    strBlock.push_back(';');
    strBlock += FormatTimeStamp(record.delta, record.timeBase, llFrequency);
    strBlock.push_back(';');
    strBlock += FormatAbsoluteTime(record.sinceStart, llFrequency);
    strBlock += "\r\n";
}

int WriteLogBlocks(const ComRecord* pRecords, int nRecords, int64_t llFrequency,
                   const std::atomic<bool>& bStop,
                   const std::function<bool(const std::string&)>& write) {
    std::string strBlock;
    strBlock.reserve(kLinesPerBlock * 80);
    int nWritten = 0;
    int nGathered = 0;
    for (int i = 0; i < nRecords; ++i) {
        if (bStop.load(std::memory_order_relaxed))
            break;
        AppendLogLine(strBlock, pRecords[i], llFrequency);
        ++nGathered;
        if (i % kLinesPerBlock == 0) {
            if (!write(strBlock))
                return nWritten;
            nWritten += nGathered;
            nGathered = 0;
            strBlock.clear();
        }
    }
    if (!strBlock.empty() && write(strBlock))
        nWritten += nGathered;
    return nWritten;
}

int AppendLogRecords(const std::string& strFileName, const ComRecord* pRecords, int nRecords,
                     int64_t llFrequency, const std::atomic<bool>& bStop, int& nError) {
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
    const int nWritten = WriteLogBlocks(pRecords, nRecords, llFrequency, bStop,
                                        [fd, &nError](const std::string& strBlock) {
                                            const off_t llBlockStart = RegularFileSize(fd);
                                            if (WriteAll(fd, strBlock))
                                                return true;
                                            nError = errno;
                                            // A full disk takes part of a block: the lines that did
                                            // not fit whole go again, or the next run's first line
                                            // is glued to a broken one.
                                            if (llBlockStart >= 0)
                                                CutFileAt(fd, llBlockStart);
                                            return false;
                                        });
    ::close(fd);
    return nWritten;
}
