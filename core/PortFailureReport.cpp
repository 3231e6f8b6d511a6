// The capture's messages about its ports: a port that failed to open and a
// device that went away. Each names the port's device and the system's
// reason, and the same goes as one line to standard error for those who
// started the program from a terminal.
#include "core/PortFailureReport.h"

#include "core/CCaptureControl.h"
#include "core/MessageText.h"

#include "platform/CSerialDeviceMap.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"
#include "serial/ComPort.h"
#include "serial/ComReaderThread.h"
#include "settings/CSettings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

std::string PortName(int nPort) {
    return "COM" + std::to_string(nPort);
}

// The device a reader opened or tried, or its port's name without one.
std::string DeviceOf(const ComReaderThread& reader) {
    std::string strPath = reader.GetDevicePath();
    return strPath.empty() ? PortName(reader.GetPortNumber()) : strPath;
}

} // namespace

int OpenFailureHint(uint32_t nError) {
    switch (nError) {
    case EACCES:
    case EPERM:
        return IDS_HINT_DIALOUT;
    case EBUSY:
        return IDS_HINT_PORT_BUSY;
    default:
        return 0;
    }
}

std::string CCaptureControl::OpenFailureText(const ComReaderThread& reader) const {
    const uint32_t nError = reader.GetLastError();
    const std::string strPath = DeviceOf(reader);
    if (nError == ComPort::ERROR_LINE_NOT_TAKEN)
        return strPath + ": " +
               FillArguments(m_host.LoadString(IDS_LINE_NOT_TAKEN),
                             {FormatLineParams(reader.GetLineWanted()),
                              FormatLineParams(reader.GetLineHeld())});
    return strPath + ": " + SystemReason(nError, true);
}

std::string CCaptureControl::BadLineSettingText() const {
    return FillArguments(
        m_host.LoadString(IDS_BAD_LINE_SETTING),
        {m_strBadLineSetting, CSettings::kLineSection, Utf8ToWin1252(m_pSettings->GetPath())});
}

std::string CCaptureControl::VanishedText(int nPort, const std::string& strPath) const {
    return FillArguments(m_host.LoadString(IDS_DEVICE_VANISHED), {PortName(nPort), strPath});
}

void CCaptureControl::ReportOpenFailure(int nStringId, const ComReaderThread& reader) {
    const uint32_t nError = reader.GetLastError();
    std::string strTermReason;
    if (nError == ComPort::ERROR_LINE_NOT_TAKEN)
        strTermReason = "the driver did not take " + FormatLineParams(reader.GetLineWanted()) +
                        ", it holds " + FormatLineParams(reader.GetLineHeld());
    else
        strTermReason = SystemReason(nError, false);
    std::fprintf(stderr, "vomar: %s: %s: %s\n", PortName(reader.GetPortNumber()).c_str(),
                 Win1252ToUtf8(DeviceOf(reader)).c_str(), strTermReason.c_str());
    std::string strText = m_host.LoadString(nStringId) + "\n\n" + OpenFailureText(reader);
    if (const int nHint = OpenFailureHint(nError); nHint != 0)
        strText += "\n\n" + m_host.LoadString(nHint);
    m_host.ShowMessageText(strText);
}

void CCaptureControl::ReportVanishedDevice(int nPort) {
    if (std::find(m_vanishedPorts.begin(), m_vanishedPorts.end(), nPort) == m_vanishedPorts.end())
        m_vanishedPorts.push_back(nPort);
    // One box at a time: a port that vanishes while one is open is told
    // when it closes, instead of stacking a nested loop on it.
    if (m_bVanishedBoxOpen)
        return;
    m_bVanishedBoxOpen = true;
    while (!m_vanishedPorts.empty()) {
        const int nNext = m_vanishedPorts.front();
        m_vanishedPorts.erase(m_vanishedPorts.begin());
        std::string strPath;
        for (const ComReaderThread* pReader : {m_pReader1.get(), m_pReader2.get()}) {
            if (pReader && pReader->GetPortNumber() == nNext)
                strPath = pReader->GetDevicePath();
        }
        if (strPath.empty())
            strPath = GetSerialDevicePath(nNext);
        std::fprintf(stderr, "vomar: %s: %s: the device went away\n", PortName(nNext).c_str(),
                     Win1252ToUtf8(strPath).c_str());
        m_host.ShowMessageText(VanishedText(nNext, strPath));
    }
    m_bVanishedBoxOpen = false;
}
