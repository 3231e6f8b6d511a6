#pragma once
#include "capture/ExtcapAnswers.h"

#include <string>
#include <vector>

class CSettings;

// The command line of vomar-capture. What is not given comes from the
// settings file.
struct SCaptureOptions {
    std::string m_strSettings; // --settings FILE; empty: the window program's file
    std::string m_strPort1;    // --port1 DEV: the device of the first port
    std::string m_strPort2;    // --port2 DEV
    int m_nBaud = 0;           // --baud N; 0: from the settings
    std::string m_strStart;    // --start HEX
    std::string m_strStop;     // --stop HEX
    double m_dDuration = 0;    // --duration SECONDS; 0: no limit
    std::string m_strOut;      // --out NAME: NAME.BIN and NAME.TXT
    bool m_bLog = false;       // --log: log lines to standard output
    bool m_bHelp = false;      // --help
    bool m_bVersion = false;   // --version
    // --extcap-interfaces, --extcap-version, --extcap-dlts, --extcap-config:
    // Wireshark's questions, answered without a capture
    EExtcapQuery m_eExtcapQuery = EExtcapQuery::None;
    std::string m_strExtcapInterface; // --extcap-interface NAME
};

extern const char kCaptureUsage[];

// Reads the arguments after the program name; an option's value follows it
// or is joined to it by '=' (--baud=9600), as Wireshark passes them. False
// with the reason in strError for an unknown option, a missing or malformed
// value, a Wireshark question about an interface other than "vomar", or a
// run that would keep nothing (neither --out nor --log).
bool ParseCaptureOptions(const std::vector<std::string>& args, SCaptureOptions& options,
                         std::string& strError);

// Lets the options override the loaded settings: the device map entries of
// both ports, the baud rate, and the trigger (a start or stop sequence turns
// it on, on the settings' trigger port, or the first port when that names
// neither). The window program's automatic logging is switched off.
void ApplyCaptureOptions(const SCaptureOptions& options, CSettings& settings);
