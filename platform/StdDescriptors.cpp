#include "platform/StdDescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool OpenStandardDescriptors() {
    for (int nFd = 0; nFd <= 2; ++nFd) {
        if (::fcntl(nFd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number, since those below are open by now.
        const int nNull = ::open("/dev/null", O_RDWR);
        if (nNull != nFd) {
            if (nNull >= 0)
                ::close(nNull);
            return false;
        }
    }
    return true;
}
