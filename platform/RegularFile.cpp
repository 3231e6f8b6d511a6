#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Fills in why info names no regular file; false then.
bool IsRegular(const struct stat& info, CRegularFile& file) {
    if (S_ISREG(info.st_mode))
        return true;
    if (S_ISDIR(info.st_mode))
        file.nError = EISDIR;
    else
        file.bNotRegular = true;
    return false;
}

} // namespace

CRegularFile OpenRegularFile(const std::string& strPath) {
    CRegularFile file;
    // A look before the open keeps a device from being opened at all; the
    // check of what was opened below catches a swap in between.
    struct stat info {};
    if (::stat(strPath.c_str(), &info) != 0) {
        file.nError = errno;
        return file;
    }
    if (!IsRegular(info, file))
        return file;
    UniqueFd fd(::open(strPath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsValid() || ::fstat(fd.Get(), &info) != 0) {
        file.nError = errno;
        return file;
    }
    if (!IsRegular(info, file))
        return file;
    const int nFlags = ::fcntl(fd.Get(), F_GETFL);
    if (nFlags < 0 || ::fcntl(fd.Get(), F_SETFL, nFlags & ~O_NONBLOCK) != 0) {
        file.nError = errno;
        return file;
    }
    file.fd = std::move(fd);
    file.nSize = static_cast<uint64_t>(info.st_size);
    return file;
}
