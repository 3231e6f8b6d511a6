#pragma once
#include "capture/ExtcapAnswers.h"

#include "frames/FrameOptions.h"

#include <cstdint>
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
    std::string m_strPcapng;   // --pcapng FILE: the frames as pcapng; "-" standard output
    int64_t m_llGapUs = -1;    // --gap MICROSECONDS; 0 automatic, -1 from the settings
    bool m_bHelp = false;      // --help
    bool m_bVersion = false;   // --version
    // --extcap-interfaces, --extcap-version, --extcap-dlts, --extcap-config:
    // Wireshark's questions, answered without a capture
    EExtcapQuery m_eExtcapQuery = EExtcapQuery::None;
    std::string m_strExtcapInterface; // --extcap-interface NAME
    // --capture --fifo PATH: Wireshark's capture, the frames into its FIFO
    // (m_strPcapng holds PATH then)
    bool m_bExtcapCapture = false;
    // --extcap-capture-filter: Wireshark's filter, which only an empty one
    // passes; with no capture it is Wireshark's question whether it is valid
    bool m_bCaptureFilter = false;
    std::string m_strCaptureFilter;
};

// The longest --gap: an hour.
constexpr int64_t kMaxGapUs = 3'600'000'000;

extern const char kCaptureUsage[];

// Reads the arguments after the program name; an option's value follows it
// or is joined to it by '=' (--baud=9600), as Wireshark passes them. False
// with the reason in strError for an unknown option, a missing or malformed
// value, a Wireshark question about an interface other than "vomar", a run
// that would keep nothing (none of --out, --log and --pcapng), or two
// outputs on standard output.
bool ParseCaptureOptions(const std::vector<std::string>& args, SCaptureOptions& options,
                         std::string& strError);

// Lets the options override the loaded settings: the device map entries of
// both ports, the baud rate, and the trigger (a start or stop sequence turns
// it on, on the settings' trigger port, or the first port when that names
// neither). The window program's automatic logging is switched off.
void ApplyCaptureOptions(const SCaptureOptions& options, CSettings& settings);

// The frame options of the run: the settings', with --gap's gap.
FrameOptions CaptureFrameOptions(const SCaptureOptions& options, const CSettings& settings,
                                 int64_t llFrequency);
