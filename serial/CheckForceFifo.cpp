/*
 * Follows a port's device path to its tty name and judges from one number in sysfs whether
 * received bytes are held back. CheckForceFifo runs this for both interfaces; ReadForceFifo picks
 * the entry, and ReadSysfsNumber opens and parses it. Negative results pass upward: -1 means skip,
 * -2 means report.
 */
#include "serial/CheckForceFifo.h"

#include "platform/CSerialDeviceMap.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// -1: no entry (or the driver has no such setting), -2: unreadable,
// otherwise the number it holds.
long ReadSysfsNumber(const std::string& strPath) {
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // Reading one byte less than the zeroed buffer holds keeps the text terminated for strtol.
    char text[64] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    // Saved at once, since close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (n < 0) {
        // A UART without a programmable FIFO answers the read itself with
        // one of these: it has no such setting.
        if (err == EINVAL || err == ENODEV || err == ENOTTY || err == EOPNOTSUPP || err == EIO) {
            return -1;
        }
        return -2;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // An empty file leaves end at text, and a number out of range sets errno. Negative numbers are
    // refused because they would pass for the return codes.
    if (end == text || errno != 0 || value < 0) {
        return -2;
    }
    // "16\n" yields 16, while "16x" stops at the x and yields -2.
    while (*end == '\n' || *end == ' ') {
        ++end;
    }
    return *end == '\0' ? value : -2;
}

} // namespace

int ReadForceFifo(const std::string& strDevicePath, const std::string& strSysfsRoot,
                  CForceFifoPort* pFound) {
    // Links such as /dev/serial/by-id/... name the real device; the path is
    // Windows-1252 like every setting, the file system's is UTF-8.
    std::string real = Win1252ToUtf8(strDevicePath);
    // When the path cannot be resolved, its own last component is used instead.
    if (char* resolved = ::realpath(real.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
    }
    const size_t slash = real.rfind('/');
    const std::string name = slash == std::string::npos ? real : real.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return -1;
    }
    const std::string tty = strSysfsRoot + "/class/tty/" + name;
    // Order matters: rx_trig_bytes is tried only when latency_timer gives -1.
    const struct { const char* file; } entries[] = {{"/device/latency_timer"}, {"/rx_trig_bytes"}};
    for (const auto& entry : entries) {
        const long value = ReadSysfsNumber(tty + entry.file);
        if (value == -1) {
            continue;
        }
        if (pFound != nullptr) {
            pFound->strEntry = tty + entry.file;
            // The code -2 is stored as -1, the field's mark for unreadable.
            pFound->nValue = value < 0 ? -1 : value;
        }
        if (value == -2) {
            return -2;
        }
        // A value of 16 gives 1; 1 and 0 give 0.
        return value > 1 ? 1 : 0;
    }
    return -1;
}

void CheckForceFifo(int nFirstPort, int nSecondPort,
                    const std::function<void(int, const std::vector<CForceFifoPort>&)>& showMessage,
                    const std::string& strSysfsRoot) {
    std::vector<CForceFifoPort> forced;
    for (const int nInterface : {1, 2}) {
        CForceFifoPort found;
        found.nInterface = nInterface;
        found.nPort = nInterface == 1 ? nFirstPort : nSecondPort;
        const std::string device = GetSerialDevicePath(found.nPort);
        if (device.empty()) {
            continue;
        }
        const int result = ReadForceFifo(device, strSysfsRoot, &found);
        if (result == -2) {
            showMessage(IDS_FIFO_READ_FAILED, {found});
        } else if (result == 1) {
            // Results 0 and -1 produce no message.
            forced.push_back(found);
        }
    }
    if (!forced.empty()) {
        showMessage(IDS_FIFO_WARNING, forced);
    }
}
