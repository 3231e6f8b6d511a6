// vomar-capture run as a child on the line simulator's two lines: how each
// run ends, its exit codes and messages, and the files read back.
#include "core/CaptureFile.h"
#include "res/Version.h"
#include "tests/capture/CCaptureProcess.h"
#include "tests/support/CLineSimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The simulator's lines as COM1 and COM2 in a settings file of its folder,
// with whatever else a case needs.
fs::path WriteSettings(const CLineSimProcess& sim, const std::string& strExtra = {}) {
    const fs::path path = sim.Dir() / "capture.ini";
    std::ofstream(path) << "[Geraete]\nCOM1=" << sim.Link(1).string()
                        << "\nCOM2=" << sim.Link(2).string() << "\n"
                        << "[SchnittstellenParameter]\nBaudRate=115200\n"
                        << strExtra;
    return path;
}

std::vector<ComRecord> LoadCapture(const fs::path& base) {
    std::vector<ComRecord> records(1 << 20);
    CCaptureReadResult result;
    CCaptureFileError error;
    EXPECT_TRUE(ReadCaptureBinary(base.string() + ".BIN", records, result, error))
        << error.m_strPath << " " << error.m_nError;
    EXPECT_EQ(result.nLeftOut, 0u);
    records.resize(result.nRecords);
    return records;
}

std::vector<std::pair<int, int>> PortsAndValues(const std::vector<ComRecord>& records) {
    std::vector<std::pair<int, int>> out;
    for (const ComRecord& record : records)
        out.emplace_back(record.port, record.value);
    return out;
}

// Every record is the next byte of its port's bulk stream ((i + 17 p) mod
// 251 from i = 0), and the index counts the capture.
void ExpectBulkStream(const std::vector<ComRecord>& records) {
    int nNext[3] = {0, 0, 0};
    for (size_t k = 0; k < records.size(); ++k) {
        const ComRecord& record = records[k];
        ASSERT_TRUE(record.port == 1 || record.port == 2) << k;
        ASSERT_EQ(record.value, (nNext[record.port]++ + 17 * record.port) % 251)
            << "record " << k << " port " << int(record.port);
        ASSERT_EQ(record.index, static_cast<int>(k));
    }
}

TEST(CaptureProgram, TriggerKeepsStartToStopAndEndsAtTheStopMatch) {
    // Pauses long enough that the order of the two lines' bytes holds on a
    // busy machine too.
    const fs::path script = fs::temp_directory_path() / "vomar-capture-trigger.script";
    std::ofstream(script) << "1 0 \"pre\"\n"
                             "2 300 \"x\"\n"
                             "1 300 02 41\n"
                             "2 300 \"ab\"\n"
                             "1 300 \"cd\"\n"
                             "2 300 \"ef\"\n"
                             "1 300 03 42\n"
                             "1 300 \"post\"\n"
                             "2 300 \"late\"\n"
                             "1 3000 \"long after\"\n";
    CLineSimProcess sim({"script", script.string()});
    ASSERT_TRUE(sim.Ready());
    const fs::path ini = WriteSettings(sim);
    const fs::path base = sim.Dir() / "trigger";
    CCaptureProcess capture(sim.Dir(), {"--settings", ini.string(), "--start", "02 41", "--stop",
                                        "0342", "--out", base.string()});
    // It ends by itself at the stop match: nothing else would end it.
    ASSERT_EQ(capture.Wait(), 0) << capture.Err();
    const std::vector<std::pair<int, int>> expected = {{1, 0x02}, {1, 0x41}, {2, 'a'}, {2, 'b'},
                                                       {1, 'c'},  {1, 'd'},  {2, 'e'}, {2, 'f'},
                                                       {1, 0x03}, {1, 0x42}};
    EXPECT_EQ(PortsAndValues(LoadCapture(base)), expected);
    const std::string strText = ReadFile(base.string() + ".TXT");
    EXPECT_NE(strText.find("Com1: "), std::string::npos) << strText;
    EXPECT_NE(strText.find("Com2: "), std::string::npos) << strText;
    fs::remove(script);
}

TEST(CaptureProgram, DurationEndsTheRunAndTheLogMatchesTheFile) {
    CLineSimProcess sim({"demo", "--cycles", "0", "--baud", "115200"});
    ASSERT_TRUE(sim.Ready());
    // The window program's automatic logging, on in the settings, is not
    // this program's: its log file stays untouched.
    const fs::path windowLog = sim.Dir() / "VomarLog.txt";
    const fs::path ini =
        WriteSettings(sim, "[AutoLogging]\nOnBufferOverflow=1\nOnTriggerEvent=1\nLoggingEnable=1\n"
                           "FileName=" +
                               windowLog.string() + "\n");
    const fs::path base = sim.Dir() / "timed";
    const auto begin = std::chrono::steady_clock::now();
    CCaptureProcess capture(sim.Dir(), {"--settings", ini.string(), "--duration", "1.2", "--log",
                                        "--out", base.string()});
    ASSERT_EQ(capture.Wait(), 0) << capture.Err();
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 1200ms);
    const std::vector<ComRecord> records = LoadCapture(base);
    ASSERT_GT(records.size(), 20u);
    // One log line per record, in order, carrying its index.
    std::istringstream log(capture.Out());
    std::string strLine;
    size_t nLines = 0;
    while (std::getline(log, strLine)) {
        ASSERT_LT(nLines, records.size());
        char index[8];
        std::snprintf(index, sizeof index, ";%05d;", records[nLines].index);
        EXPECT_NE(strLine.find(index), std::string::npos) << strLine;
        EXPECT_EQ(strLine.back(), '\r');
        ++nLines;
    }
    EXPECT_EQ(nLines, records.size());
    // Not a terminal: no status line.
    EXPECT_EQ(capture.Err(), "");
    EXPECT_FALSE(fs::exists(windowLog));
}

TEST(CaptureProgram, StatusLineOnATerminalOnly) {
    CLineSimProcess sim({"bulk", "--bytes", "100000000", "--rate", "20000"});
    ASSERT_TRUE(sim.Ready());
    const fs::path ini = WriteSettings(sim, "[PufferParameter]\nMaxPuffer=100000\n");
    // Standard error on a terminal: the test reads the other end.
    const int nMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(nMaster, 0);
    ASSERT_EQ(::grantpt(nMaster), 0);
    ASSERT_EQ(::unlockpt(nMaster), 0);
    const fs::path terminal = sim.Dir() / "terminal";
    fs::create_symlink(::ptsname(nMaster), terminal);
    CCaptureProcess capture(sim.Dir(), {"--settings", ini.string(), "--log"}, terminal);
    std::string strShown;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::count(strShown.begin(), strShown.end(), '\r') < 3 &&
           std::chrono::steady_clock::now() < end) {
        pollfd poll{nMaster, POLLIN, 0};
        char chunk[4096];
        if (::poll(&poll, 1, 100) > 0) {
            const ssize_t n = ::read(nMaster, chunk, sizeof chunk);
            if (n > 0)
                strShown.append(chunk, static_cast<size_t>(n));
        }
    }
    capture.Signal(SIGTERM);
    EXPECT_EQ(capture.Wait(), 0);
    ::close(nMaster);
    // One line, rewritten in place: records of both ports, line events,
    // the rate and the buffer's fill.
    EXPECT_EQ(strShown.find('\n'), std::string::npos) << strShown;
    const size_t nLast = strShown.rfind('\r');
    ASSERT_NE(nLast, std::string::npos) << strShown;
    const std::string strLine = strShown.substr(nLast);
    for (const char* pPart : {"COM1: ", "COM2: ", "line events: 0", "records/s", "buffer "})
        EXPECT_NE(strLine.find(pPart), std::string::npos) << strLine;
    EXPECT_EQ(strLine.find("COM1: 0 "), std::string::npos) << strLine;
}

TEST(CaptureProgram, SignalEndsTheRunWithEveryRecordSoFar) {
    for (const int nSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(nSignal);
        CLineSimProcess sim({"bulk", "--bytes", "100000000", "--rate", "20000"});
        ASSERT_TRUE(sim.Ready());
        const fs::path ini = WriteSettings(sim);
        const fs::path base = sim.Dir() / "signalled";
        CCaptureProcess capture(sim.Dir(), {"--settings", ini.string(), "--out", base.string()});
        // The run needs to have taken in a little: 50 ms of this traffic
        // once the ports are open. The rest is room for a slow start.
        std::this_thread::sleep_for(2000ms);
        ASSERT_TRUE(capture.IsRunning());
        capture.Signal(nSignal);
        ASSERT_EQ(capture.Wait(), 0) << capture.Err();
        const std::vector<ComRecord> records = LoadCapture(base);
        EXPECT_GT(records.size(), 1000u);
        ExpectBulkStream(records);
    }
}

TEST(CaptureProgram, FullBufferEndsTheRunWithThatBuffer) {
    CLineSimProcess sim({"bulk", "--bytes", "5000", "--rate", "20000"});
    ASSERT_TRUE(sim.Ready());
    const fs::path ini = WriteSettings(sim, "[PufferParameter]\nMaxPuffer=300\n");
    const fs::path base = sim.Dir() / "full";
    CCaptureProcess capture(sim.Dir(), {"--settings", ini.string(), "--out", base.string()});
    ASSERT_EQ(capture.Wait(), 0) << capture.Err();
    const std::vector<ComRecord> records = LoadCapture(base);
    EXPECT_EQ(records.size(), 300u);
    ExpectBulkStream(records);
}

TEST(CaptureProgram, PortThatFailsToOpenIsNamedWithItsReason) {
    struct SCase {
        const char* pOption;
        const char* pText; // the English module's text of that port
    } const cases[] = {
        {"--port1", "The first interface could not be opened"},
        {"--port2", "The second interface could not be opened"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pOption);
        CLineSimProcess sim({"demo", "--cycles", "0"});
        ASSERT_TRUE(sim.Ready());
        const fs::path ini = WriteSettings(sim);
        const std::string strMissing = (sim.Dir() / "no-such-device").string();
        const fs::path base = sim.Dir() / "never";
        CCaptureProcess capture(
            sim.Dir(), {"--settings", ini.string(), c.pOption, strMissing, "--out", base.string()});
        ASSERT_EQ(capture.Wait(), 3);
        const std::string strErr = capture.Err();
        EXPECT_NE(strErr.find(c.pText), std::string::npos) << strErr;
        EXPECT_NE(strErr.find(strMissing + ": No such file or directory"), std::string::npos)
            << strErr;
        EXPECT_FALSE(fs::exists(base.string() + ".BIN"));
    }
}

TEST(CaptureProgram, FileThatCannotBeWrittenIsNamedWithItsReason) {
    CLineSimProcess sim({"demo", "--cycles", "0", "--baud", "115200"});
    ASSERT_TRUE(sim.Ready());
    const fs::path ini = WriteSettings(sim);
    const std::string strBase = (sim.Dir() / "missing-folder" / "run").string();
    CCaptureProcess capture(sim.Dir(),
                            {"--settings", ini.string(), "--duration", "0.3", "--out", strBase});
    ASSERT_EQ(capture.Wait(), 1);
    EXPECT_NE(capture.Err().find(strBase + ".BIN cannot be created: No such file or directory"),
              std::string::npos)
        << capture.Err();
}

TEST(CaptureProgram, UsageErrorsSayWhatIsWrong) {
    const fs::path dir = fs::temp_directory_path();
    struct SCase {
        std::vector<std::string> args;
        const char* pMessage;
    } const cases[] = {
        {{"--out", "x", "--bogus"}, "unknown option '--bogus'"},
        {{"--out"}, "--out needs a value"},
        {{"--out", "x", "--baud", "fast"}, "--baud: 'fast' is not a positive whole number"},
        {{"--out", "x", "--baud", "0"}, "--baud: '0' is not a positive whole number"},
        {{"--out", "x", "--duration", "-2"}, "--duration: '-2' is not a positive number"},
        {{"--out", "x", "--start", "4G"}, "--start: '4G' is not a sequence of hex pairs"},
        {{"--out", "x", "--stop", "414"}, "--stop: '414' is not a sequence of hex pairs"},
        {{"--duration", "1"}, "nothing to keep"},
        {{"--log", "--settings", "/nonexistent/VOMAR.INI"},
         "/nonexistent/VOMAR.INI: No such file or directory"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pMessage);
        CCaptureProcess capture(dir, c.args);
        ASSERT_EQ(capture.Wait(), 2);
        const std::string strErr = capture.Err();
        EXPECT_NE(strErr.find(c.pMessage), std::string::npos) << strErr;
        EXPECT_NE(strErr.find("usage: vomar-capture"), std::string::npos) << strErr;
    }
    CCaptureProcess help(dir, {"--help"});
    EXPECT_EQ(help.Wait(), 0);
    EXPECT_NE(help.Out().find("--duration"), std::string::npos);
    EXPECT_NE(help.Out().find("--version"), std::string::npos);
    CCaptureProcess version(dir, {"--version"});
    EXPECT_EQ(version.Wait(), 0);
    EXPECT_EQ(version.Out(), std::string("vomar-capture ") + kVomarVersion + "\n");
}

} // namespace
