/*
 * Turns a COM port number into a device path, from the settings file or else by the ttyS
 * numbering. The file name is shared state behind g_mutexMap. GetSerialDevicePath copies it first,
 * so the lock is not held while the file is read.
 */
#include "platform/SerialDeviceMap.h"

#include "platform/ProfileFile.h"

#include <mutex>

namespace {

std::mutex g_mutexMap;
std::string g_strMapFile;

// A device path may be longer than the profile functions' usual buffer.
constexpr size_t kPathBuffer = 4096;

} // namespace

std::string LookupSerialDevice(int nPort, const std::string& strSettingsFile) {
    if (nPort < 1) {
        return {};
    }
    const std::string key = "COM" + std::to_string(nPort);
    const std::string fallback = "/dev/ttyS" + std::to_string(nPort - 1);
    if (strSettingsFile.empty()) {
        return fallback;
    }
    std::string path = ReadProfileString(strSettingsFile, "Geraete", key, "", kPathBuffer);
    // A key with an empty value counts like a missing one: COM3 becomes /dev/ttyS2.
    return path.empty() ? fallback : path;
}

void SetSerialDeviceMapFile(const std::string& strSettingsFile) {
    std::lock_guard lock(g_mutexMap);
    g_strMapFile = strSettingsFile;
}

std::string GetSerialDeviceMapFile() {
    std::lock_guard lock(g_mutexMap);
    return g_strMapFile;
}

std::string GetSerialDevicePath(int nPort) {
    return LookupSerialDevice(nPort, GetSerialDeviceMapFile());
}
