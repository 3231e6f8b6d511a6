#include "capture/CLogOutput.h"

#include "capture/DescriptorName.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsRegularFile(int nFd) {
    struct stat st {};
    return ::fstat(nFd, &st) == 0 && S_ISREG(st.st_mode);
}

// The end of the last whole line in lines' first nMax bytes, or of the first
// line when it is longer than nMax.
size_t WholeLinesWithin(std::string_view lines, size_t nMax) {
    if (lines.size() <= nMax)
        return lines.size();
    const size_t nEnd = lines.rfind('\n', nMax - 1);
    if (nEnd != std::string_view::npos)
        return nEnd + 1;
    const size_t nFirst = lines.find('\n');
    return nFirst == std::string_view::npos ? lines.size() : nFirst + 1;
}

} // namespace

CLogOutput::CLogOutput(int nFd) : m_nFd(nFd), m_bFile(IsRegularFile(nFd)) {}

size_t CLogOutput::Write(std::string_view lines, const Deadline& deadline) {
    size_t nDone = 0;
    while (m_nError == 0 && nDone < lines.size()) {
        std::string_view rest = lines.substr(nDone);
        // A file takes everything at once. A pipe or terminal is given at
        // most what fits without waiting once the end is near, in whole
        // lines, so that giving up leaves no line cut.
        if (!m_bFile && deadline() != Clock::time_point::max()) {
            if (!WaitForRoom(deadline))
                break;
            rest = rest.substr(0, WholeLinesWithin(rest, PIPE_BUF));
        }
        const ssize_t n = ::write(m_nFd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_nError = errno;
            const size_t nLineStart =
                nDone == 0 ? std::string_view::npos : lines.rfind('\n', nDone - 1);
            const size_t nPartial =
                nLineStart == std::string_view::npos ? nDone : nDone - nLineStart - 1;
            CutPartialLine(nPartial);
            nDone -= nPartial;
            break;
        }
        nDone += static_cast<size_t>(n);
    }
    // A pipe that stayed full mid-line keeps that line's start; it counts
    // as not logged.
    const size_t nWhole = nDone == 0 ? std::string_view::npos : lines.rfind('\n', nDone - 1);
    return nWhole == std::string_view::npos ? 0 : nWhole + 1;
}

bool CLogOutput::WaitForRoom(const Deadline& deadline) {
    for (;;) {
        const auto left = deadline() - Clock::now();
        if (left <= Clock::duration::zero())
            return false;
        const auto nMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollfd poll{m_nFd, POLLOUT, 0};
        const int nReady = ::poll(&poll, 1, static_cast<int>(std::min<int64_t>(nMs, INT_MAX)));
        if (nReady > 0)
            return true; // room, or an error the write then reports
        if (nReady < 0 && errno != EINTR) {
            m_nError = errno;
            return false;
        }
    }
}

void CLogOutput::CutPartialLine(size_t nPartial) {
    if (!m_bFile || nPartial == 0)
        return;
    // Where the file cannot be cut, the broken line stays; the failure is
    // reported all the same.
    const off_t llEnd = ::lseek(m_nFd, 0, SEEK_CUR);
    if (llEnd >= static_cast<off_t>(nPartial) &&
        ::ftruncate(m_nFd, llEnd - static_cast<off_t>(nPartial)) == 0)
        ::lseek(m_nFd, llEnd - static_cast<off_t>(nPartial), SEEK_SET);
}

std::string CLogOutput::Name() const {
    return DescriptorName(m_nFd);
}
