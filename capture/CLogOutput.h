#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Where vomar-capture's log lines go: a descriptor (standard output),
// written without a stream buffer so that a failure shows at once with its
// reason, and so that only whole lines stay behind. A full disk that takes
// part of a line has that part cut off again; the reader of a closed pipe
// sees nothing more anyway.
class CLogOutput {
  public:
    using Clock = std::chrono::steady_clock;
    // When the writing has to stop: Clock::time_point::max() while the run
    // goes on, the last moment for the log once its end is asked for. Asked
    // again after every interruption, so a signal during a write that waits
    // for a slow reader takes effect.
    using Deadline = std::function<Clock::time_point()>;

    explicit CLogOutput(int nFd);

    // Writes lines (each ending in '\n'). Returns how many bytes of them
    // reached the output, whole lines only: all unless it failed (see
    // GetError) or a pipe or terminal found no room before the deadline.
    size_t Write(std::string_view lines, const Deadline& deadline);

    // The errno of the write that failed; 0 while none has. Nothing is
    // written after a failure.
    int GetError() const { return m_nError; }
    // "standard output", with its path where it has one:
    // "standard output (/var/log/bus.log)".
    std::string Name() const;

  private:
    // Waits for room in a pipe or terminal until the deadline; false when
    // there is none by then, or the output failed.
    bool WaitForRoom(const Deadline& deadline);
    // After a failed write: the part of the last line that got out goes
    // again, where the output is a file.
    void CutPartialLine(size_t nPartial);

    const int m_nFd;
    const bool m_bFile;
    int m_nError = 0;
};
