#pragma once
#include <string>

class CSettings;

// vomar-capture as one of Wireshark's capture sources ("extcap", man 4
// extcap): Wireshark runs the programs of its extcap folder with these
// queries and reads the answers from standard output, one line each, before
// it offers their interfaces. This program offers one interface, both
// ports in one capture.
enum class EExtcapQuery {
    None,
    Interfaces, // --extcap-interfaces: the program's version and its interface
    Version,    // --extcap-version alone
    Dlts,       // --extcap-dlts: the link type of the interface
    Config,     // --extcap-config: the fields of Wireshark's capture dialog
    // --extcap-capture-filter without --capture: whether the filter is
    // valid (no answer) or not (the reason, one line)
    CaptureFilter,
};

// The interface's name, the value of --extcap-interface.
extern const char kExtcapInterface[];

// The answer to a query, lines ending in '\n'. The configuration's fields
// are the two devices, the baud rate and the frame gap, filled with what
// the settings say, so a capture started with none filled in watches the
// user's usual ports. A default that the answer's grammar cannot carry (a
// brace or a line break in a device name) is left out.
// A capture filter, asked about with CaptureFilter, is valid only empty.
std::string AnswerExtcapQuery(EExtcapQuery query, const CSettings& settings,
                              const std::string& strCaptureFilter = {});
