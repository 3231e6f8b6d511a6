#pragma once
#include <functional>
#include <string>
#include <vector>

// One port a message of CheckForceFifo is about.
struct CForceFifoPort {
    int nInterface = 0;   // 1 the first, 2 the second interface
    int nPort = 0;        // its COM number
    std::string strEntry; // the sysfs file that holds the setting
    long nValue = -1;     // what it holds; -1 when it could not be read
};

// Warns when a port's driver holds received bytes back before handing them
// on, which spoils the timestamps: a USB serial adapter whose latency_timer
// is above 1 ms, or a UART whose rx_trig_bytes is above 1 byte. Both are read
// from sysfs, never written. For the first and then the second port (a
// number below 1, a port that is not open, is skipped): a device without
// either entry is skipped quietly; an entry that holds no number gives the
// message IDS_FIFO_READ_FAILED at once. When at least one port holds bytes
// back, one message IDS_FIFO_WARNING follows. showMessage takes the string
// id and the ports it is about (the host shows it in a message box).
void CheckForceFifo(int nFirstPort, int nSecondPort,
                    const std::function<void(int, const std::vector<CForceFifoPort>&)>& showMessage,
                    const std::string& strSysfsRoot = "/sys");

// The check of one device file. 1: bytes held back, 0: not, -1: no such
// setting for this device, -2: the setting could not be read. pFound, when
// given, gets the entry read and its value (for 1, 0 and -2).
int ReadForceFifo(const std::string& strDevicePath, const std::string& strSysfsRoot,
                  CForceFifoPort* pFound = nullptr);
