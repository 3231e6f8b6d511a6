#pragma once
#include <string>
#include <vector>

// The serial devices of this machine a user would choose from, in the order
// they are offered: the stable names under /dev/serial/by-id, then the USB
// adapters (ttyUSB*), the USB modems and CDC devices (ttyACM*), and the
// ttyS* that have a UART behind them. The kernel creates ttyS0 to ttyS31
// whether or not a UART exists; sysfs gives each a port type, and type 0
// (PORT_UNKNOWN) is a port without hardware, which is left out.
// strRoot is put before /dev and /sys, so a test can lay out a tree of its
// own; the paths returned carry it. "" is the running system.
std::vector<std::string> ListSerialDevices(const std::string& strRoot = "");
