#pragma once
#include <cerrno>
#include <unistd.h>
#include <utility>

// A file descriptor that closes itself, so a function that opens several
// things returns at any failure without closing each by hand. Closing keeps
// errno, so the cause of the failure that led to it survives the clean-up.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_nFd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_nFd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_nFd; }
    bool IsValid() const { return m_nFd >= 0; }
    // Hands the descriptor over; this one holds none afterwards.
    int Release() { return std::exchange(m_nFd, -1); }
    // Closes the descriptor held, if any, and takes fd.
    void Reset(int fd = -1) {
        if (m_nFd >= 0) {
            const int nSaved = errno;
            ::close(m_nFd);
            errno = nSaved;
        }
        m_nFd = fd;
    }
    // Closes now where the result matters (a file just written); false with
    // errno set when the close failed. The descriptor is gone either way.
    bool Close() { return m_nFd < 0 || ::close(Release()) == 0; }

  private:
    int m_nFd = -1;
};
