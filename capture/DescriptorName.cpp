/*
 * Looks up where a descriptor leads through its link in /proc/self/fd, and keeps the plain name if
 * that gives no path.
 */
#include "capture/DescriptorName.h"

#include <unistd.h>

std::string DescriptorName(int nFd) {
    std::string strName = nFd == 1 ? "standard output" : "descriptor " + std::to_string(nFd);
    char path[4096];
    const std::string strLink = "/proc/self/fd/" + std::to_string(nFd);
    // readlink adds no terminator, so the text is built from the returned length.
    const ssize_t n = ::readlink(strLink.c_str(), path, sizeof path - 1);
    // Pipes and sockets have no path, only "pipe:[1234]".
    if (n > 0 && path[0] == '/')
        strName += " (" + std::string(path, static_cast<size_t>(n)) + ")";
    return strName;
}
