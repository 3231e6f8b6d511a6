/*
 * Turns a COM port number into a device path. GetSerialDevicePath asks the installed map first and
 * otherwise passes the settings file's name to LookupSerialDevice; a missing or empty entry ends
 * at the /dev/ttyS default on either path. One mutex guards the file name and the installed map,
 * which the whole process shares. SetSerialDeviceMapFile has to run before SetSerialDeviceMap,
 * because it drops the installed map.
 */
#include "platform/CSerialDeviceMap.h"

#include "platform/CProfileFile.h"

#include <mutex>
#include <optional>

namespace {

std::mutex g_mutexMap;
std::string g_strMapFile;
std::optional<CSerialDeviceMap> g_map;

constexpr const char* kSection = "Geraete";
// A device path may be longer than the profile functions' usual buffer.
constexpr size_t kPathBuffer = 4096;

std::string PortKey(int nPort) {
    return "COM" + std::to_string(nPort);
}

} // namespace

std::string DefaultSerialDevice(int nPort) {
    return nPort < 1 ? std::string() : "/dev/ttyS" + std::to_string(nPort - 1);
}

std::string LookupSerialDevice(int nPort, const std::string& strSettingsFile) {
    if (nPort < 1) {
        return {};
    }
    if (strSettingsFile.empty()) {
        return DefaultSerialDevice(nPort);
    }
    std::string path =
        ReadProfileString(strSettingsFile, kSection, PortKey(nPort), "", kPathBuffer);
    return path.empty() ? DefaultSerialDevice(nPort) : path;
}

bool HasSerialDeviceMap(const std::string& strSettingsFile) {
    CProfileFile file;
    if (!file.Load(strSettingsFile))
        return false;
    std::string strDevice;
    for (int nPort = 1; nPort <= CSerialDeviceMap::kPorts; ++nPort) {
        if (file.FindValue(kSection, PortKey(nPort), strDevice))
            return true;
    }
    return false;
}

void SetSerialDeviceMapFile(const std::string& strSettingsFile) {
    std::lock_guard lock(g_mutexMap);
    g_strMapFile = strSettingsFile;
    // A map installed earlier would otherwise keep hiding the new file's entries for COM1 to COM4.
    g_map.reset();
}

std::string GetSerialDeviceMapFile() {
    std::lock_guard lock(g_mutexMap);
    return g_strMapFile;
}

void CSerialDeviceMap::Load(const CProfileFile& file) {
    for (int nPort = 1; nPort <= kPorts; ++nPort)
        m_strDevices[nPort - 1] = file.GetString(kSection, PortKey(nPort), "", kPathBuffer);
}

void CSerialDeviceMap::Store(CProfileFile& file) const {
    for (int nPort = 1; nPort <= kPorts; ++nPort) {
        const std::string& strDevice = m_strDevices[nPort - 1];
        std::string strOld;
        // An empty entry only overwrites a key that exists: a cleared COM3 empties an old
        // COM3=/dev/ttyUSB0, but adds no key to a file without one.
        if (!strDevice.empty() || file.FindValue(kSection, PortKey(nPort), strOld))
            file.SetString(kSection, PortKey(nPort), strDevice);
    }
}

const std::string& CSerialDeviceMap::Get(int nPort) const {
    // Static, because the returned reference must outlive the call.
    static const std::string s_strNone;
    return nPort >= 1 && nPort <= kPorts ? m_strDevices[nPort - 1] : s_strNone;
}

void CSerialDeviceMap::Set(int nPort, std::string strDevice) {
    if (nPort >= 1 && nPort <= kPorts)
        m_strDevices[nPort - 1] = std::move(strDevice);
}

std::string CSerialDeviceMap::GetDevice(int nPort) const {
    const std::string& strDevice = Get(nPort);
    return strDevice.empty() ? DefaultSerialDevice(nPort) : strDevice;
}

void SetSerialDeviceMap(const CSerialDeviceMap& map) {
    std::lock_guard lock(g_mutexMap);
    g_map = map;
}

std::string GetSerialDevicePath(int nPort) {
    std::string strFile;
    {
        std::lock_guard lock(g_mutexMap);
        // An installed map decides even with an empty entry: port 2 then gives /dev/ttyS1,
        // whatever the file says.
        if (g_map && nPort >= 1 && nPort <= CSerialDeviceMap::kPorts)
            return g_map->GetDevice(nPort);
        // Copied under the lock so that the file lookup below runs without holding it.
        strFile = g_strMapFile;
    }
    return LookupSerialDevice(nPort, strFile);
}
