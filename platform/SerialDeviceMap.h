#pragma once
#include <string>

// Which device file stands for COM port n. Section "Geraete" of the settings
// file may name it with key "COM<n>" (COM1=/dev/ttyUSB0); without that key
// port n is /dev/ttyS<n-1>. Port numbers below 1 name no device: "".
std::string LookupSerialDevice(int nPort, const std::string& strSettingsFile);

// The settings file the port layer reads its device map from, set once by
// the application at start-up; empty (the default) uses no map.
void SetSerialDeviceMapFile(const std::string& strSettingsFile);
std::string GetSerialDeviceMapFile();

// LookupSerialDevice with the file set above.
std::string GetSerialDevicePath(int nPort);
