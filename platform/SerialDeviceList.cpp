/*
 * Builds the list of serial device paths from directory entries, without opening a device.
 * ListSerialDevices appends its groups in a fixed order; NumberedDevices supplies the numbered
 * ones by filtering ListNames through DeviceNumber, and ttyS names must pass HasUart as well. A
 * directory that cannot be read adds nothing, so the result may be empty. Groups are not compared
 * with each other, so one adapter can appear both under its by-id name and as ttyUSB.
 */
#include "platform/SerialDeviceList.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The names in a directory; none when it cannot be read.
std::vector<std::string> ListNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms keep a missing directory from throwing. An error while advancing ends
    // the loop, and the names read so far are kept.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

// The number after prefix, or -1 when the name is not prefix plus digits.
long DeviceNumber(const std::string& strName, const std::string& strPrefix) {
    if (strName.size() <= strPrefix.size() || strName.compare(0, strPrefix.size(), strPrefix) != 0)
        return -1;
    const std::string strDigits = strName.substr(strPrefix.size());
    // Six digits at most keep strtol in range. With prefix ttyS, "ttyS4" gives 4, while "ttySAC0"
    // is refused at the A.
    if (strDigits.size() > 6 || !std::all_of(strDigits.begin(), strDigits.end(),
                                             [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::strtol(strDigits.c_str(), nullptr, 10);
}

// The devices "<prefix><n>" in /dev, by number: ttyUSB2 before ttyUSB10.
std::vector<std::string> NumberedDevices(const std::string& strRoot, const std::string& strPrefix) {
    std::vector<std::pair<long, std::string>> found;
    for (const std::string& strName : ListNames(strRoot + "/dev")) {
        const long nNumber = DeviceNumber(strName, strPrefix);
        if (nNumber >= 0)
            found.emplace_back(nNumber, strName);
    }
    // Pairs compare by number first; sorting the names alone would put ttyUSB10 before ttyUSB2.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (const auto& entry : found)
        paths.push_back(strRoot + "/dev/" + entry.second);
    return paths;
}

bool HasUart(const std::string& strRoot, const std::string& strName) {
    std::ifstream type(strRoot + "/sys/class/tty/" + strName + "/type");
    long nType = 0;
    // A type file that is missing or holds no number counts as no UART.
    return static_cast<bool>(type >> nType) && nType != 0;
}

} // namespace

std::vector<std::string> ListSerialDevices(const std::string& strRoot) {
    std::vector<std::string> devices;
    std::vector<std::string> byId = ListNames(strRoot + "/dev/serial/by-id");
    std::sort(byId.begin(), byId.end());
    for (const std::string& strName : byId)
        devices.push_back(strRoot + "/dev/serial/by-id/" + strName);
    for (const char* pszPrefix : {"ttyUSB", "ttyACM"})
        for (std::string& strPath : NumberedDevices(strRoot, pszPrefix))
            devices.push_back(std::move(strPath));
    for (std::string& strPath : NumberedDevices(strRoot, "ttyS"))
        if (HasUart(strRoot, fs::path(strPath).filename().string()))
            devices.push_back(std::move(strPath));
    return devices;
}
