#pragma once
#include "platform/CSerialDeviceMap.h"

#include <cstdint>
#include <string>

// Every persistent setting of the monitor as one plain record. The main frame
// loads it once when it is created and saves it once when it is destroyed;
// in between, commands, dialogs and the capture side read and assign the
// members directly, and nothing touches the file. Strings are Windows-1252
// bytes. Only the user-interface thread uses the record.
class CSettings {
  public:
    // The settings file of the running executable (DefaultSettingsPath).
    CSettings();
    // An explicit settings file, for a second monitor setup or a test.
    explicit CSettings(std::string strPath);
    virtual ~CSettings();

    // Fills every member from the file; a missing file or key gives the
    // default. Strings arrive cut to 127 bytes. False when the file exists
    // but cannot be read (larger than the store reads, no file, no
    // permission): every member then holds its default, GetLastError() says
    // why, and Save leaves that file alone.
    bool Load();
    // Writes every member, changed or not. The file is read once and written
    // once, keeping whatever else it holds; a file that cannot be written
    // (read-only, missing directory, full disk) is left as it was and the
    // changes are lost, as nothing could be done about it at exit anyway.
    // Only the user's configuration folder is created when it is missing
    // (CreateConfigSettingsFolder).
    void Save();

    // errno of the last Load that failed, 0 after one that worked.
    int GetLastError() const { return m_nLastError; }

    const std::string& GetPath() const { return m_strPath; }
    // The log file "FileName" names: a relative name lies in the settings
    // file's directory, where the user finds the settings, not in whatever
    // directory the program was started from.
    std::string GetLogFilePath() const;
    void SetPath(std::string strPath) { m_strPath = std::move(strPath); }

    // The first line setting that no port can take, as "key=value" the way
    // the file holds it ("BaudRate=0", "Paritaet=Q"), or "" when the baud
    // rate, data bits, stop bits and parity can all be asked of a port.
    // They lie in section kLineSection.
    static constexpr const char* kLineSection = "SchnittstellenParameter";
    std::string FindBadLineSetting() const;

    // "Allgemeine Einstellungen"
    std::string m_strLanguage;
    std::string m_strDisplay;
    int m_nStopMode = 0;
    std::string m_strLayout;
    int8_t m_nTimeBase = 0;
    int m_nDataDisplay = 0;
    int m_nRefreshMs = 0;
    int m_nRefreshChars = 0;
    // "SchnittstellenParameter"
    int m_nBaudRate = 0;
    int m_nDataBits = 0;
    int m_nStopBits = 0;
    char m_cParity = '\0';
    int m_nRts = 0;
    int m_nDtr = 0;
    int m_nFirstPort = 0;
    int m_nSecondPort = 0;
    // "PufferParameter"
    int m_nMaxBuffer = 0;
    // "TriggerParameter"
    std::string m_strStartSeq;
    std::string m_strStopSeq;
    int m_bTriggerEnabled = 0;
    int m_nTriggerPort = 0;
    // "AutoLogging"
    int m_bLogOnOverflow = 0;
    int m_bLoggingEnable = 0;
    int m_bLogOnTrigger = 0;
    std::string m_strLogFile;
    // "Rahmen": the frame gap in microseconds (0 automatic, from the line
    // settings) and the protocol frames are read as ("Keines", "Modbus
    // RTU"); frames/FrameOptions.h reads both, and anything it does not
    // take counts as the default.
    int m_nFrameGap = 0;
    std::string m_strProtocol;
    // "Geraete": the device of COM1 to COM4. The port layer opens ports by
    // the map installed with SetSerialDeviceMap, so a change made here is
    // installed there too.
    CSerialDeviceMap m_devices;

  private:
    std::string m_strPath;
    int m_nLastError = 0;
};
