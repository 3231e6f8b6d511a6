#pragma once
// Pseudo-terminals and the port map for the serial benchmarks.
#include "platform/SerialDeviceMap.h"
#include "platform/TimeSource.h"
#include "serial/ComReaderThread.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

inline int64_t NowNs() {
    return CTimeSource().GetTimeStamp();
}

struct SPty {
    int nMaster = -1;
    std::string strSlave;
    bool Create() {
        nMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (nMaster < 0 || ::grantpt(nMaster) || ::unlockpt(nMaster) ||
            ::ptsname_r(nMaster, name, sizeof name)) {
            return false;
        }
        strSlave = name;
        return true;
    }
    ~SPty() {
        if (nMaster >= 0) {
            ::close(nMaster);
        }
    }
};

inline void WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Points COM1 and COM2 at the two terminals, through a settings file at
// strIni.
inline void MapPorts(const std::string& strIni, const SPty* ptys) {
    std::ofstream(strIni) << "[Geraete]\nCOM1=" << ptys[0].strSlave << "\nCOM2=" << ptys[1].strSlave
                          << "\n";
    SetSerialDeviceMapFile(strIni);
}

// Starts both readers as the capture does and opens COM1 and COM2 with the
// parameter text; says why on standard error when a port does not open.
inline bool StartReaders(ComReaderThread& first, ComReaderThread& second, const char* pParams) {
    first.Start(THREAD_PRIORITY_HIGHEST);
    second.Start(THREAD_PRIORITY_HIGHEST);
    if (!first.OpenPort(1, pParams, true, true) || !second.OpenPort(2, pParams, true, true)) {
        std::fprintf(stderr, "open failed: %u %u\n", first.GetLastError(), second.GetLastError());
        return false;
    }
    return true;
}
