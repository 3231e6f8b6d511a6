#pragma once
#include <array>
#include <string>

class CProfileFile;

// Which device file stands for COM port n. Section "Geraete" of the settings
// file may name it with key "COM<n>" (COM1=/dev/ttyUSB0); without that key
// port n is /dev/ttyS<n-1>. Port numbers below 1 name no device: "".
std::string LookupSerialDevice(int nPort, const std::string& strSettingsFile);

// The device a port number stands for when nothing maps it.
std::string DefaultSerialDevice(int nPort);

// Whether the settings file has a device map: a key COM1 to COM4 in section
// "Geraete", even an empty one. Not so for a file that is not there or
// cannot be read, as on the first start.
bool HasSerialDeviceMap(const std::string& strSettingsFile);

// The settings file the port layer reads its device map from, set once by
// the application at start-up; empty (the default) uses no map. Setting it
// drops a map installed with SetSerialDeviceMap.
void SetSerialDeviceMapFile(const std::string& strSettingsFile);
std::string GetSerialDeviceMapFile();

// The devices of COM1 to COM4, the ports the settings can choose, as section
// "Geraete" holds them. An empty entry is the default device.
class CSerialDeviceMap {
  public:
    static constexpr int kPorts = 4;

    // Reads COM1 to COM4 of section "Geraete".
    void Load(const CProfileFile& file);
    // Writes the entries that name a device, and empties those the file
    // has but the map no longer names, so the file says what the map says.
    void Store(CProfileFile& file) const;

    // The entry of port 1 to kPorts as stored, "" for any other port.
    const std::string& Get(int nPort) const;
    void Set(int nPort, std::string strDevice);
    // The device the port opens: its entry, or the default.
    std::string GetDevice(int nPort) const;

    bool operator==(const CSerialDeviceMap& other) const = default;

  private:
    std::array<std::string, kPorts> m_strDevices;
};

// The map the running program holds, so a changed map is used at the next
// port open while the settings file is written only at the end. It takes
// the place of the file's entries for COM1 to COM4; higher ports still come
// from the file.
void SetSerialDeviceMap(const CSerialDeviceMap& map);

// The device port nPort opens now: the installed map, else the file set
// above.
std::string GetSerialDevicePath(int nPort);
