#pragma once
// Pseudo-terminals and the port map for the serial benchmarks.
#include "platform/CSerialDeviceMap.h"
#include "platform/CTimeSource.h"
#include "serial/ComReaderThread.h"
#include "tools/linesim/LinePattern.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

inline double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Writes the bulk pattern on the port: full speed (rate 0) or paced in 1 ms
// slices at rate bytes per second.
inline void WritePattern(int fd, int port, uint64_t total, double rate) {
    std::vector<uint8_t> chunk(4096);
    uint64_t sent = 0;
    const int64_t start = NowNs();
    while (sent < total) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(total - sent, chunk.size()));
        if (rate > 0) {
            const uint64_t due = static_cast<uint64_t>((NowNs() - start) * rate / 1e9) + 1;
            if (due <= sent) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                continue;
            }
            n = static_cast<size_t>(std::min<uint64_t>(n, due - sent));
        }
        for (size_t i = 0; i < n; ++i) {
            chunk[i] = LinePatternByte(port, sent + i);
        }
        WriteAll(fd, chunk.data(), n);
        sent += n;
    }
}

// The writers run in a child process, so the parent's CPU time is the
// readers' own.
inline pid_t StartWriters(SPty* ptys, uint64_t total, double rate) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::thread second(WritePattern, ptys[1].nMaster, 2, total, rate);
        WritePattern(ptys[0].nMaster, 1, total, rate);
        second.join();
        ::_exit(0);
    }
    return pid;
}
