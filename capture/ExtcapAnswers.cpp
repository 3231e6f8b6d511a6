/*
 * Builds the texts that answer Wireshark's questions, as sentences of "{key=value}" groups.
 * AnswerExtcapQuery picks the answer and only returns it; the caller prints it. The Config answer
 * alone draws on the settings, so the other questions work with an empty CSettings.
 */
#include "capture/ExtcapAnswers.h"

#include "capture/PortDevice.h"
#include "pcapng/CPcapngWriter.h"
#include "res/Version.h"
#include "settings/CSettings.h"

#include <string_view>

const char kExtcapInterface[] = "vomar";

namespace {

std::string VersionLine() {
    return std::string("extcap {version=") + kVomarVersion + "}\n";
}

// "{default=...}" for a value the grammar can carry; it has no escapes.
std::string DefaultOf(const std::string& strValue) {
    // Leaving the default out keeps the rest of the line readable, where a stray brace would end
    // the group early.
    if (strValue.find_first_of("{}\r\n") != std::string::npos)
        return {};
    return "{default=" + strValue + "}";
}

// A device field: "First port", the device of COM<n>.
std::string PortArg(int nNumber, std::string_view strWhich, int nPort, const CSettings& settings) {
    // nNumber counts from 0 and the options from 1, so field 0 calls --port1. nPort is the COM
    // number, used for the device and the tooltip.
    const std::string strWhichText(strWhich);
    std::string strDisplay = strWhichText + " port";
    // Capitalises by ASCII arithmetic, 'f' to 'F', so strWhich must begin with a lower-case
    // letter.
    strDisplay[0] = static_cast<char>(strDisplay[0] - 'a' + 'A');
    return "arg {number=" + std::to_string(nNumber) + "}{call=--port" +
           std::to_string(nNumber + 1) + "}{display=" + strDisplay + "}{type=string}" +
           DefaultOf(PortDeviceUtf8(settings, nPort)) + "{tooltip=The device of the " +
           strWhichText + " port, COM" + std::to_string(nPort) + "}\n";
}

} // namespace

std::string AnswerExtcapQuery(EExtcapQuery query, const CSettings& settings,
                              const std::string& strCaptureFilter) {
    switch (query) {
    case EExtcapQuery::Interfaces:
        return VersionLine() + "interface {value=" + kExtcapInterface +
               "}{display=Vomar: two serial ports}\n";
    case EExtcapQuery::Version:
        return VersionLine();
    case EExtcapQuery::Dlts:
        return "dlt {number=" + std::to_string(CPcapngWriter::kLinkTypeUser0) +
               "}{name=USER0}{display=Serial frames of both ports}\n";
    case EExtcapQuery::Config:
        // Each call= names an option that ParseCaptureOptions must accept, since Wireshark passes
        // the field's value back with it.
        return PortArg(0, "first", settings.m_nFirstPort, settings) +
               PortArg(1, "second", settings.m_nSecondPort, settings) +
               "arg {number=2}{call=--baud}{display=Baud rate}{type=unsigned}"
               "{range=50,20000000}" +
               DefaultOf(std::to_string(settings.m_nBaudRate)) +
               "{tooltip=The baud rate of both ports}\n"
               "arg {number=3}{call=--gap}{display=Frame gap (µs)}{type=unsigned}"
               "{range=0,60000000}{default=0}"
               "{tooltip=The idle time that ends a frame, in microseconds; 0: 3.5 character "
               "times at the line settings, 1750 µs above 19200 baud}\n";
    case EExtcapQuery::CaptureFilter:
        if (strCaptureFilter.empty())
            return {};
        return "Vomar keeps every byte of both ports and takes no capture filter\n";
    case EExtcapQuery::None:
        break;
    }
    return {};
}
