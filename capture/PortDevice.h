#pragma once
#include <string>

class CSettings;

// The device a COM port number opens under the settings (their device map,
// or the default /dev/ttyS<n-1>), in UTF-8 for Wireshark's texts.
std::string PortDeviceUtf8(const CSettings& settings, int nPort);
