/*
 * Finds the device behind a COM number: from the settings' own map within 1 to kPorts, otherwise
 * through LookupSerialDevice with the settings' path.
 */
#include "capture/PortDevice.h"

#include "platform/CSerialDeviceMap.h"
#include "platform/Win1252.h"
#include "settings/CSettings.h"

std::string PortDeviceUtf8(const CSettings& settings, int nPort) {
    const std::string strDevice = nPort >= 1 && nPort <= CSerialDeviceMap::kPorts
                                      ? settings.m_devices.GetDevice(nPort)
                                      : LookupSerialDevice(nPort, settings.GetPath());
    return Win1252ToUtf8(strDevice);
}
