/*
 * Turns the words of the command line into an SCaptureOptions and then lays those options over the
 * loaded settings. ParseCaptureOptions splits joined words, walks them once, and finally checks
 * what the options mean together, with the reason for a refusal left in strError. Values such as
 * an empty string, baud 0 or gap -1 mark an option that was not given, and the later steps leave
 * the settings alone for those. ApplyCaptureOptions has to run before CaptureFrameOptions, because
 * the automatic gap is worked out from line settings that --baud may have changed.
 */
#include "capture/CaptureOptions.h"

#include "core/FrameSettings.h"
#include "core/TriggerSequence.h"
#include "platform/HexDigit.h"
#include "platform/Win1252.h"
#include "settings/CSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

const char kCaptureUsage[] =
    "usage: vomar-capture [options] (--out NAME | --log | --pcapng FILE)...\n"
    "  --settings FILE   settings file (default: VOMAR.INI as the window program finds it)\n"
    "  --port1 DEV       device of the first port\n"
    "  --port2 DEV       device of the second port\n"
    "  --baud N          baud rate of both ports\n"
    "  --start HEX       start sequence of the trigger, hex pairs (turns the trigger on)\n"
    "  --stop HEX        stop sequence of the trigger; the capture ends when it matches\n"
    "  --duration S      end after S seconds\n"
    "  --out NAME        write the capture to NAME.BIN and NAME.TXT at the end\n"
    "  --log             write each record's log line to standard output as it comes\n"
    "  --pcapng FILE     write the frames to FILE as pcapng, each as it closes; - for\n"
    "                    standard output (vomar-capture --pcapng - | wireshark -k -i -)\n"
    "  --gap US          the idle time that ends a frame, in microseconds (up to an hour);\n"
    "                    0: 3.5 character times at the line settings\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "Wireshark's questions, answered on standard output (man 4 extcap):\n"
    "  --extcap-interfaces, --extcap-version,\n"
    "  --extcap-dlts --extcap-interface vomar, --extcap-config --extcap-interface vomar\n"
    "Wireshark's capture: --capture --extcap-interface vomar --fifo PATH: the frames into\n"
    "  its FIFO, as --pcapng PATH; a reader that goes away ends it with status 0\n"
    "The capture also ends on SIGINT, SIGTERM or SIGHUP, when its buffer is full and\n"
    "when the log or the frames cannot be written.\n"
    "Exit codes: 0 done, 1 a capture file, the frames or the log could not be written,\n"
    "2 usage error, 3 a port failed to open, 4 data was lost (overflow or overrun records).\n";

namespace {

// The whole word must be the number: "9600x" stops at the x, so result.ptr falls short of pEnd and
// it is refused. from_chars takes a minus sign but no blanks or plus sign, and reports a number
// too large for an int as an error.
bool ParseInt(const std::string& str, int& nValue) {
    const char* pEnd = str.data() + str.size();
    const auto result = std::from_chars(str.data(), pEnd, nValue);
    return result.ec == std::errc() && result.ptr == pEnd;
}

bool ParseSeconds(const std::string& str, double& dValue) {
    // strtod finds no number in an empty text and leaves pEnd on its terminator, which the test
    // below would take for a complete 0.
    if (str.empty())
        return false;
    char* pEnd = nullptr;
    dValue = std::strtod(str.c_str(), &pEnd);
    // isfinite refuses "inf" and "nan", which strtod reads as numbers, and "1e999", which
    // overflows to infinity.
    return *pEnd == '\0' && std::isfinite(dValue);
}

// At least one whole byte of hex pairs, blanks allowed between them;
// normalised as the settings keep it. Unlike the settings file, a command
// line with a stray character is a mistake worth telling.
bool ParseHexSequence(std::string& strText) {
    for (const char c : strText) {
        if (HexDigit(c) < 0 && c != ' ')
            return false;
    }
    int nLength = 0;
    // The operands run left to right, so the length tested is that of the text as ParseSequence
    // leaves it; an odd length means half a pair.
    return ParseSequence(strText, nLength) != nullptr && strText.size() % 2 == 0;
}

// Whole microseconds from 0 to an hour, digits only.
bool ParseGap(const std::string& str, int64_t& llValue) {
    // The digit test also keeps out a minus sign, which from_chars would accept, so nobody can
    // enter the -1 that stands for the settings' gap. A number too long for 64 bits fails in
    // from_chars, before the limit is compared.
    if (str.empty() || str.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const char* pEnd = str.data() + str.size();
    const auto result = std::from_chars(str.data(), pEnd, llValue);
    return result.ec == std::errc() && result.ptr == pEnd && llValue <= kMaxGapUs;
}

// Decides both which "--name=value" words are split and which options consume the next word. An
// option added here also needs its own branch in ParseCaptureOptions, whose last else takes
// whatever is left for --start or --stop. --extcap-version is listed only for the splitting; the
// loop handles it earlier, as a question.
bool TakesValue(const std::string& arg) {
    return arg == "--settings" || arg == "--port1" || arg == "--port2" || arg == "--baud" ||
           arg == "--start" || arg == "--stop" || arg == "--duration" || arg == "--out" ||
           arg == "--pcapng" || arg == "--gap" || arg == "--fifo" || arg == "--extcap-interface" ||
           arg == "--extcap-version" || arg == "--extcap-capture-filter" || arg == "--debug-file";
}

// Wireshark's options that may come empty: a capture without a filter.
bool TakesEmptyValue(const std::string& arg) {
    return arg == "--extcap-capture-filter";
}

// After the options are read: what they ask of Wireshark's capture and of
// the outputs together.
bool CheckOutputs(SCaptureOptions& options, std::string& strError) {
    // A filter without --capture does not get this far: it has become a question of its own, and
    // questions return before this check.
    if (options.m_bCaptureFilter && !options.m_strCaptureFilter.empty() &&
        options.m_bExtcapCapture) {
        strError = "--extcap-capture-filter: '" + options.m_strCaptureFilter +
                   "': a capture here keeps every byte and takes no filter";
        return false;
    }
    // --fifo and --pcapng fill the same field, so either one satisfies --capture.
    if (options.m_bExtcapCapture) {
        if (options.m_strPcapng.empty()) {
            strError = "--capture needs --fifo PATH, where Wireshark reads the frames";
            return false;
        }
        return true;
    }
    if (!options.m_strPcapng.empty() && options.m_strPcapng == "-" && options.m_bLog) {
        strError = "--pcapng - and --log both write to standard output: give --pcapng a FILE";
        return false;
    }
    // Options that only adjust the run, such as --baud 9600 alone, end here.
    if (options.m_strOut.empty() && !options.m_bLog && options.m_strPcapng.empty()) {
        strError = "nothing to keep: give --out NAME, --log, --pcapng FILE or more than one";
        return false;
    }
    return true;
}

// None doubles as "not a question", which sends the word on to the ordinary options.
EExtcapQuery ExtcapQueryOption(const std::string& arg) {
    if (arg == "--extcap-interfaces")
        return EExtcapQuery::Interfaces;
    if (arg == "--extcap-version")
        return EExtcapQuery::Version;
    if (arg == "--extcap-dlts")
        return EExtcapQuery::Dlts;
    if (arg == "--extcap-config")
        return EExtcapQuery::Config;
    return EExtcapQuery::None;
}

} // namespace

bool ParseCaptureOptions(const std::vector<std::string>& given, SCaptureOptions& options,
                         std::string& strError) {
    // Nothing from an earlier call survives, so the tests for "not given" below start from the
    // defaults.
    options = {};
    // "--name=value" as the two words "--name" "value".
    std::vector<std::string> args;
    for (const auto& arg : given) {
        const size_t nEquals = arg.find('=');
        // Only the first '=' splits: "--out=a=b" gives "--out" and "a=b". "--log=1" stays whole,
        // since --log takes no value, and is refused as unknown. "--baud=" gives an empty value,
        // refused further down.
        if (nEquals != std::string::npos && TakesValue(arg.substr(0, nEquals))) {
            args.push_back(arg.substr(0, nEquals));
            args.push_back(arg.substr(nEquals + 1));
        } else {
            args.push_back(arg);
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto query = ExtcapQueryOption(arg);
        if (query != EExtcapQuery::None) {
            // Wireshark names its own version with the other questions.
            if (arg == "--extcap-version" && i + 1 < args.size() && !args[i + 1].starts_with("--"))
                ++i;
            // Version gives way to any other question, and otherwise the first one stays.
            // --extcap-interfaces and --extcap-version together therefore end as Interfaces in
            // either order.
            if (options.m_eExtcapQuery == EExtcapQuery::None ||
                options.m_eExtcapQuery == EExtcapQuery::Version)
                options.m_eExtcapQuery = query;
            continue;
        }
        // Returns at once, as --version does: later words are not read and no output is demanded,
        // but a mistake in an earlier word has already been reported.
        if (arg == "--help" || arg == "-h") {
            options.m_bHelp = true;
            return true;
        }
        if (arg == "--version") {
            options.m_bVersion = true;
            return true;
        }
        if (arg == "--log") {
            options.m_bLog = true;
            continue;
        }
        if (arg == "--capture") {
            options.m_bExtcapCapture = true;
            continue;
        }
        // Wireshark's debugging switch for its capture sources; this one
        // writes its messages to standard error, which Wireshark shows.
        if (arg == "--debug")
            continue;
        // Words that are no option at all, such as a bare file name, are refused here too.
        if (!TakesValue(arg)) {
            strError = "unknown option '" + arg + "'";
            return false;
        }
        // The next word is taken as it stands, so "-" can be a value, as --pcapng needs for
        // standard output.
        if (i + 1 >= args.size() || (args[i + 1].empty() && !TakesEmptyValue(arg))) {
            strError = arg + " needs a value";
            return false;
        }
        // A copy, because ParseHexSequence may rewrite it. The increment also makes the loop skip
        // the value; arg still refers to the option's own word.
        std::string strValue = args[++i];
        if (arg == "--settings") {
            options.m_strSettings = strValue;
        } else if (arg == "--port1") {
            options.m_strPort1 = strValue;
        } else if (arg == "--port2") {
            options.m_strPort2 = strValue;
        } else if (arg == "--out") {
            // "dir/" would make the hidden files dir/.BIN and dir/.TXT.
            const std::string strName = std::filesystem::path(strValue).filename().string();
            // Only the last part of the path counts: "logs/bus" has the name "bus", while "logs/"
            // has an empty one.
            if (strName.empty() || strName == "." || strName == "..") {
                strError =
                    "--out: '" + strValue + "' has no file name: NAME.BIN and NAME.TXT need a NAME";
                return false;
            }
            options.m_strOut = strValue;
        } else if (arg == "--pcapng" || arg == "--fifo") {
            // There is one destination for the frames, so a second --pcapng or --fifo is refused,
            // even with the same path.
            if (!options.m_strPcapng.empty()) {
                strError = arg + ": the frames already go to '" + options.m_strPcapng + "'";
                return false;
            }
            options.m_strPcapng = strValue;
        } else if (arg == "--gap") {
            if (!ParseGap(strValue, options.m_llGapUs)) {
                strError = "--gap: '" + strValue +
                           "' is not a whole number of microseconds from 0 (automatic) to " +
                           std::to_string(kMaxGapUs) + " (an hour)";
                return false;
            }
        } else if (arg == "--extcap-capture-filter") {
            // The flag is needed beside the text, since an empty filter is a valid thing to ask
            // about and would look like no filter given.
            options.m_bCaptureFilter = true;
            options.m_strCaptureFilter = strValue;
        } else if (arg == "--debug-file") {
            // Messages go to standard error, as without it.
        } else if (arg == "--extcap-interface") {
            options.m_strExtcapInterface = strValue;
        } else if (arg == "--baud") {
            // Zero must be refused as well as negative numbers: in m_nBaud it means that the
            // settings' rate applies.
            if (!ParseInt(strValue, options.m_nBaud) || options.m_nBaud <= 0) {
                strError = "--baud: '" + strValue + "' is not a positive whole number";
                return false;
            }
        } else if (arg == "--duration") {
            // Zero is refused because m_dDuration uses it for a run without a limit.
            if (!ParseSeconds(strValue, options.m_dDuration) || options.m_dDuration <= 0) {
                strError = "--duration: '" + strValue + "' is not a positive number of seconds";
                return false;
            }
        } else {
            // Kept for the message, which should quote what the user typed and not a text changed
            // by the parsing.
            const std::string strGiven = strValue;
            if (!ParseHexSequence(strValue)) {
                strError = arg + ": '" + strGiven + "' is not a sequence of hex pairs";
                return false;
            }
            (arg == "--start" ? options.m_strStart : options.m_strStop) = strValue;
        }
    }
    // Wireshark checks a capture filter by asking with it alone.
    if (options.m_bCaptureFilter && !options.m_bExtcapCapture &&
        options.m_eExtcapQuery == EExtcapQuery::None)
        options.m_eExtcapQuery = EExtcapQuery::CaptureFilter;
    // These questions and the capture concern one interface, which must be named; Interfaces and
    // Version are asked before any is known.
    if (options.m_eExtcapQuery == EExtcapQuery::Dlts ||
        options.m_eExtcapQuery == EExtcapQuery::Config ||
        options.m_eExtcapQuery == EExtcapQuery::CaptureFilter || options.m_bExtcapCapture) {
        if (options.m_strExtcapInterface != kExtcapInterface) {
            strError =
                (options.m_strExtcapInterface.empty()
                     ? std::string("this question needs --extcap-interface ")
                     : "no interface '" + options.m_strExtcapInterface + "': the one here is ") +
                kExtcapInterface;
            return false;
        }
        // A question is complete at this point, while a capture still has its outputs to check.
        if (!options.m_bExtcapCapture)
            return true;
    }
    // Interfaces and Version return here, and so does a question given together with --capture:
    // the question wins and the outputs are not checked.
    if (options.m_eExtcapQuery != EExtcapQuery::None)
        return true;
    return CheckOutputs(options, strError);
}

void ApplyCaptureOptions(const SCaptureOptions& options, CSettings& settings) {
    // The window program's automatic logging is not this program's: its log
    // lines go to standard output (--log), and the window's log file is
    // left alone.
    settings.m_bLoggingEnable = 0;
    // The device map holds Windows-1252, as the settings file does; the
    // command line is UTF-8.
    if (!options.m_strPort1.empty())
        settings.m_devices.Set(settings.m_nFirstPort, Utf8ToWin1252(options.m_strPort1));
    if (!options.m_strPort2.empty())
        settings.m_devices.Set(settings.m_nSecondPort, Utf8ToWin1252(options.m_strPort2));
    // Both ports share this one rate, and AutoFrameGapNs later sees it through the settings.
    if (options.m_nBaud > 0)
        settings.m_nBaudRate = options.m_nBaud;
    // Both sequences are replaced even if only one was given, so --start alone does not keep a
    // stop sequence from the settings file.
    if (!options.m_strStart.empty() || !options.m_strStop.empty()) {
        settings.m_bTriggerEnabled = 1;
        settings.m_strStartSeq = options.m_strStart;
        settings.m_strStopSeq = options.m_strStop;
        // A trigger on neither port would never start; the settings of a
        // trigger never set up name port 0.
        if (settings.m_nTriggerPort != settings.m_nFirstPort &&
            settings.m_nTriggerPort != settings.m_nSecondPort)
            settings.m_nTriggerPort = settings.m_nFirstPort;
    }
}

// Expects settings that ApplyCaptureOptions has already changed.
FrameOptions CaptureFrameOptions(const SCaptureOptions& options, const CSettings& settings,
                                 int64_t llFrequency) {
    FrameOptions frameOptions = FrameOptionsFromSettings(settings, llFrequency);
    // 0 computes the gap from the line settings, a positive value is converted (1750 µs becomes
    // 1750000 ns), and -1 keeps the gap FrameOptionsFromSettings chose. The longest gap,
    // 3600000000 µs, still fits 64 bits after the multiplication.
    if (options.m_llGapUs == 0)
        frameOptions.llGapNs = AutoFrameGapNs(LineParamsFromSettings(settings));
    else if (options.m_llGapUs > 0)
        frameOptions.llGapNs = options.m_llGapUs * 1000;
    return frameOptions;
}
