#include "platform/UniqueFd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

int OpenNull() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

TEST(UniqueFd, ClosesWhatItHoldsExactlyOnce) {
    int nRaw = -1;
    {
        UniqueFd fd(OpenNull());
        nRaw = fd.Get();
        ASSERT_TRUE(fd.IsValid());
        UniqueFd moved(std::move(fd));
        EXPECT_FALSE(fd.IsValid());
        EXPECT_EQ(moved.Get(), nRaw);
        UniqueFd assigned;
        assigned = std::move(moved);
        EXPECT_TRUE(IsOpen(nRaw));
    }
    EXPECT_FALSE(IsOpen(nRaw));

    UniqueFd fd(OpenNull());
    const int nFirst = fd.Get();
    fd.Reset(OpenNull());
    EXPECT_FALSE(IsOpen(nFirst));
    const int nReleased = fd.Release();
    EXPECT_FALSE(fd.IsValid());
    EXPECT_TRUE(IsOpen(nReleased));
    ::close(nReleased);
}

// A failure path reads errno after the descriptors it opened are gone, even
// when closing one of them fails itself.
TEST(UniqueFd, ClosingKeepsErrno) {
    const int nStale = OpenNull();
    ::close(nStale);
    {
        UniqueFd fd(nStale);
        errno = ENOTTY;
    }
    EXPECT_EQ(errno, ENOTTY);
}

TEST(UniqueFd, CloseReportsTheResult) {
    UniqueFd fd(OpenNull());
    const int nRaw = fd.Get();
    EXPECT_TRUE(fd.Close());
    EXPECT_FALSE(IsOpen(nRaw));
    EXPECT_TRUE(fd.Close()); // nothing held, nothing to fail

    UniqueFd stale(nRaw); // already closed above
    EXPECT_FALSE(stale.Close());
    EXPECT_EQ(errno, EBADF);
}
