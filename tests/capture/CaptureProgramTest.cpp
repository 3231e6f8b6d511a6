// vomar-capture run as a child on the line simulator's two lines: how each
// run ends, its exit codes and messages, and the files read back.
#include "core/CaptureFile.h"
#include "res/Version.h"
#include "tests/capture/CCaptureProcess.h"
#include "tests/serial/PtyPair.h"
#include "tests/support/BulkGapCheck.h"
#include "tests/support/CLineSimProcess.h"
#include "tests/support/CSmallTmpfs.h"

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
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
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

std::vector<ComRecord> LoadCapture(const fs::path& base, size_t nMost = 1 << 20) {
    std::vector<ComRecord> records(nMost);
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
    // busy machine too; the simulator starts once both ports are open.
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
    const std::vector<std::pair<int, int>> fromStart = {{1, 0x02}, {1, 0x41}, {2, 'a'}, {2, 'b'},
                                                        {1, 'c'},  {1, 'd'},  {2, 'e'}, {2, 'f'},
                                                        {1, 0x03}, {1, 0x42}};
    std::vector<std::pair<int, int>> fromFirst = {{1, 'p'}, {1, 'r'}, {1, 'e'}, {2, 'x'}};
    fromFirst.insert(fromFirst.end(), fromStart.begin(), fromStart.end());
    struct {
        const char* pszName;
        std::vector<std::string> trigger;
        const std::vector<std::pair<int, int>>& expected;
    } const cases[] = {
        {"start and stop", {"--start", "02 41", "--stop", "0342"}, fromStart},
        // The first byte of the trigger port starts the capture and is its
        // first record.
        {"stop only", {"--stop", "0342"}, fromFirst},
    };
    for (const auto& c : cases) {
        CLineSimProcess sim({"script", script.string()});
        ASSERT_TRUE(sim.Ready()) << c.pszName;
        const fs::path ini = WriteSettings(sim);
        const fs::path base = sim.Dir() / "trigger";
        std::vector<std::string> args{"--settings", ini.string(), "--out", base.string()};
        args.insert(args.end(), c.trigger.begin(), c.trigger.end());
        CCaptureProcess capture(sim.Dir(), args);
        // It ends by itself at the stop match: nothing else would end it.
        ASSERT_EQ(capture.Wait(), 0) << c.pszName << ": " << capture.Err();
        EXPECT_EQ(PortsAndValues(LoadCapture(base)), c.expected) << c.pszName;
        const std::string strText = ReadFile(base.string() + ".TXT");
        EXPECT_NE(strText.find("Com1: "), std::string::npos) << strText;
        EXPECT_NE(strText.find("Com2: "), std::string::npos) << strText;
    }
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
    const int nMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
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
    for (const int nSignal : {SIGTERM, SIGINT, SIGHUP}) {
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

TEST(CaptureProgram, LineSettingNoPortTakesIsNamedWithItsValue) {
    CLineSimProcess sim({"demo", "--cycles", "0"});
    ASSERT_TRUE(sim.Ready());
    const fs::path ini = WriteSettings(sim, "DatenBits=99\n");
    const fs::path base = sim.Dir() / "never";
    CCaptureProcess capture(
        sim.Dir(), {"--settings", ini.string(), "--duration", "5", "--out", base.string()});
    ASSERT_EQ(capture.Wait(), 3) << capture.Err();
    const std::string strErr = capture.Err();
    EXPECT_NE(strErr.find("The setting DatenBits=99 in section [SchnittstellenParameter] of " +
                          ini.string() + " is not a valid line setting"),
              std::string::npos)
        << strErr;
    EXPECT_EQ(strErr.find("interface could not be opened"), std::string::npos) << strErr;
}

// A folder no one may write: a small file system mounted read-only where
// the test may mount, else a folder without write permission (which does
// not stop root). Empty when neither works.
fs::path ReadOnlyFolder(const CSmallTmpfs& tmpfs, const fs::path& scratch) {
    if (tmpfs.Ok() &&
        ::mount(nullptr, tmpfs.Dir().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0)
        return tmpfs.Dir();
    if (::geteuid() == 0)
        return {};
    const fs::path dir = scratch / "read-only";
    fs::create_directory(dir);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    return dir;
}

// A capture file that cannot be made is found before the capture starts:
// the run ends at once, long before its duration, with the file and the
// reason named, and leaves nothing behind.
TEST(CaptureProgram, FileThatCannotBeCreatedIsRefusedBeforeTheCapture) {
    CLineSimProcess sim({"demo", "--cycles", "0", "--baud", "115200"});
    ASSERT_TRUE(sim.Ready());
    const fs::path ini = WriteSettings(sim);
    CSmallTmpfs tmpfs("64k");
    const fs::path readOnly = ReadOnlyFolder(tmpfs, sim.Dir());
    fs::create_directory(sim.Dir() / "taken.BIN");
    struct SCase {
        fs::path base;
        const char* pReason;
    } const cases[] = {
        {sim.Dir() / "missing-folder" / "run", "No such file or directory"},
        {readOnly / "run", readOnly == tmpfs.Dir() ? "Read-only file system" : "Permission denied"},
        {sim.Dir() / "taken", "Is a directory"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.base);
        if (c.base == "run") {
            std::fprintf(stderr, "no read-only folder here: %s\n", tmpfs.Reason().c_str());
            continue;
        }
        CCaptureProcess capture(sim.Dir(), {"--settings", ini.string(), "--duration", "3600",
                                            "--out", c.base.string()});
        ASSERT_EQ(capture.Wait(), 1);
        EXPECT_NE(capture.Err().find(c.base.string() + ".BIN cannot be created: " + c.pReason),
                  std::string::npos)
            << capture.Err();
        EXPECT_FALSE(fs::exists(c.base.string() + ".TXT"));
    }
}

// A log that cannot be written ends the run with a message naming standard
// output and the reason, status 1, and the capture files written; what
// reached the log is whole lines.
TEST(CaptureProgram, LogThatCannotBeWrittenIsNamedAndTheFilesAreWritten) {
    CSmallTmpfs tmpfs("64k");
    const struct {
        const char* pOutput;
        const char* pMessage;
    } cases[] = {
        {"/dev/full", "the log on standard output (/dev/full) cannot be written: No space left "
                      "on device"},
        {"closed pipe", "the log on standard output cannot be written: Broken pipe"},
        {"full disk", "cannot be written: No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pOutput);
        const bool bFullDisk = std::string(c.pOutput) == "full disk";
        if (bFullDisk && !tmpfs.Ok()) {
            std::fprintf(stderr, "no full disk here: %s\n", tmpfs.Reason().c_str());
            continue;
        }
        CLineSimProcess sim({"bulk", "--bytes", "100000000", "--rate", "20000"});
        ASSERT_TRUE(sim.Ready());
        const fs::path ini = WriteSettings(sim, "[PufferParameter]\nMaxPuffer=1000000\n");
        const fs::path base = sim.Dir() / "kept";
        int pipe[2] = {-1, -1};
        SChildStreams streams;
        if (bFullDisk) {
            streams.outTo = tmpfs.Dir() / "log.txt";
        } else if (std::string(c.pOutput) == "/dev/full") {
            streams.outTo = "/dev/full";
        } else {
            ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
            ::close(pipe[0]);
            streams.nOutFd = pipe[1];
        }
        CCaptureProcess capture(
            sim.Dir(),
            {"--settings", ini.string(), "--duration", "3600", "--log", "--out", base.string()},
            streams);
        if (pipe[1] >= 0)
            ::close(pipe[1]);
        ASSERT_EQ(capture.Wait(), 1);
        EXPECT_NE(capture.Err().find(c.pMessage), std::string::npos) << capture.Err();
        const std::vector<ComRecord> records = LoadCapture(base);
        EXPECT_GT(records.size(), 0u);
        ExpectBulkStream(records);
        EXPECT_TRUE(fs::exists(base.string() + ".TXT"));
        if (bFullDisk) {
            const std::string strLog = capture.Out();
            ASSERT_GT(strLog.size(), 1000u);
            EXPECT_EQ(strLog.substr(strLog.size() - 2), "\r\n");
            EXPECT_LT(static_cast<size_t>(std::count(strLog.begin(), strLog.end(), '\n')),
                      records.size());
        }
    }
}

// A flood at the pseudo-terminals' full speed, ended by SIGTERM as soon as
// the log has begun: the run ends, its files are whole, and every record of
// the capture is in the log, or the message says how many are not.
TEST(CaptureProgram, SignalDuringAFloodEndsTheRunWithWholeFiles) {
    CLineSimProcess sim({"bulk", "--bytes", "4000000000"});
    ASSERT_TRUE(sim.Ready());
    const fs::path ini = WriteSettings(sim, "[PufferParameter]\nMaxPuffer=1024000\n");
    const fs::path base = sim.Dir() / "flood";
    CCaptureProcess capture(sim.Dir(),
                            {"--settings", ini.string(), "--log", "--out", base.string()});
    const auto bound = std::chrono::steady_clock::now() + 20s;
    while (capture.IsRunning() && fs::file_size(sim.Dir() / "capture.out") == 0 &&
           std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(1ms);
    capture.Signal(SIGTERM);
    const int nExit = capture.Wait();
    ASSERT_TRUE(nExit == 0 || nExit == 1) << nExit << " " << capture.Err();
    const std::vector<ComRecord> records = LoadCapture(base);
    EXPECT_EQ(fs::file_size(base.string() + ".BIN") % 32, 0u);
    const std::string strLog = capture.Out();
    ASSERT_FALSE(strLog.empty());
    EXPECT_EQ(strLog.substr(strLog.size() - 2), "\r\n");
    long long llShort = 0;
    const std::string strErr = capture.Err();
    const size_t nAt = strErr.find("ends ");
    if (nExit == 1) {
        ASSERT_NE(nAt, std::string::npos) << strErr;
        llShort = std::stoll(strErr.substr(nAt + 5));
        EXPECT_NE(strErr.find("records short of the capture"), std::string::npos) << strErr;
    } else {
        EXPECT_EQ(strErr, "");
    }
    EXPECT_EQ(static_cast<long long>(std::count(strLog.begin(), strLog.end(), '\n')) + llShort,
              static_cast<long long>(records.size()));
}

// Started with standard input, output or error closed, vomar-capture opens
// its ports on other numbers: nothing of its log, status line or messages
// goes out on a monitored line. The test owns both lines' other ends.
TEST(CaptureProgram, ClosedStandardDescriptorSendsNothingOnTheLines) {
    for (const int nClosed : {0, 1, 2}) {
        SCOPED_TRACE(nClosed);
        CPtyPair lines[2];
        char dir[] = "/tmp/vomar-capture-closed-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        const fs::path ini = fs::path(dir) / "capture.ini";
        std::ofstream(ini) << "[Geraete]\nCOM1=" << lines[0].SlavePath()
                           << "\nCOM2=" << lines[1].SlavePath() << "\n";
        for (CPtyPair& line : lines) {
            ASSERT_TRUE(line.Ok());
            termios tio{};
            ASSERT_EQ(::tcgetattr(line.SlaveKeep(), &tio), 0);
            ::cfmakeraw(&tio);
            // The port's own setting changes this, after it has emptied the
            // line on opening: the sign that it reads.
            tio.c_iflag = 0;
            ASSERT_EQ(::tcsetattr(line.SlaveKeep(), TCSANOW, &tio), 0);
        }
        const fs::path base = fs::path(dir) / "closed";
        SChildStreams streams;
        streams.nClosed = nClosed;
        // Long enough for a few status lines, which a terminal on
        // descriptor 2 would get.
        CCaptureProcess capture(
            dir, {"--settings", ini.string(), "--duration", "2", "--log", "--out", base.string()},
            streams);
        const auto isSetUp = [](const CPtyPair& line) {
            termios tio{};
            return ::tcgetattr(line.SlaveKeep(), &tio) == 0 && tio.c_iflag != 0;
        };
        const auto bound = std::chrono::steady_clock::now() + 20s;
        while (capture.IsRunning() && !(isSetUp(lines[0]) && isSetUp(lines[1])) &&
               std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(lines[0].Write("ping") && lines[1].Write("pong"));
        ASSERT_EQ(capture.Wait(), 0) << capture.Err();
        EXPECT_EQ(LoadCapture(base).size(), 8u);
        for (CPtyPair& line : lines) {
            ::fcntl(line.Master(), F_SETFL, O_NONBLOCK);
            char sent[4096];
            const ssize_t n = ::read(line.Master(), sent, sizeof sent);
            EXPECT_LE(n, 0) << std::string(sent, static_cast<size_t>(std::max<ssize_t>(n, 0)));
        }
        fs::remove_all(dir);
    }
}

TEST(CaptureProgram, UsageErrorsSayWhatIsWrong) {
    const fs::path dir = fs::temp_directory_path();
    struct SCase {
        std::vector<std::string> args;
        const char* pMessage;
    } const cases[] = {
        {{"--out", "x", "--bogus"}, "unknown option '--bogus'"},
        {{"--out"}, "--out needs a value"},
        {{"--out", ""}, "--out needs a value"},
        {{"--out", "/tmp/"}, "--out: '/tmp/' has no file name"},
        {{"--out", "/tmp/.."}, "--out: '/tmp/..' has no file name"},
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

// Its log lines go into a pipe that nobody reads until the simulator has
// flooded both lines and ended: the capture stops taking records in, and
// bursts are lost. Each port's gap lies behind an overflow record; the final
// status line counts them with the line events, the message at the end gives
// their number and the records lost, which is what was sent minus what was
// stored, and the exit code says that data was lost.
TEST(CaptureProgram, RecordsLostWhileStalledAreMarkedToldAndNotClean) {
    // Both lines at the same pace, so each has sent about half the reader
    // intake's bound when it fills and each goes on to lose some; lingering
    // past several wait bounds, so the lines go away only once the stalled
    // readers have taken the last bytes in (and lost them behind a mark).
    constexpr int kPerPort = 800 * 1024;
    CLineSimProcess sim(
        {"--linger", "1000", "bulk", "--bytes", std::to_string(kPerPort), "--rate", "400000"});
    ASSERT_TRUE(sim.Ready());
    const fs::path ini = WriteSettings(sim, "[PufferParameter]\nMaxPuffer=3200000\n");
    const fs::path dir = sim.Dir() / "stalled";
    fs::create_directory(dir);
    // Standard output is a pipe (opened here first, so the child's open does
    // not block), standard error a terminal.
    ASSERT_EQ(::mkfifo((dir / "capture.out").c_str(), 0600), 0);
    const int nPipe = ::open((dir / "capture.out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(nPipe, 0);
    // Full before the capture starts: its first log write waits, so the
    // stall begins with the traffic, not after some unknown part of it.
    const int nFill = ::open((dir / "capture.out").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(nFill, 0);
    size_t nFilled = 0;
    static const char kFiller[4096] = {};
    for (ssize_t n; (n = ::write(nFill, kFiller, sizeof kFiller)) > 0;)
        nFilled += static_cast<size_t>(n);
    ::close(nFill);
    ASSERT_GT(nFilled, 0u);
    const int nMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(nMaster, 0);
    ASSERT_EQ(::grantpt(nMaster), 0);
    ASSERT_EQ(::unlockpt(nMaster), 0);
    const fs::path terminal = dir / "terminal";
    fs::create_symlink(::ptsname(nMaster), terminal);
    const fs::path base = dir / "lost";
    CCaptureProcess capture(dir, {"--settings", ini.string(), "--log", "--out", base.string()},
                            terminal);
    std::string strShown;
    size_t nPiped = 0;
    // Reads what is there; the pipe only once bReadPipe. False at its end.
    const auto readSome = [&](bool bReadPipe) {
        pollfd polls[2] = {{nMaster, POLLIN, 0}, {nPipe, POLLIN, 0}};
        if (::poll(polls, bReadPipe ? 2 : 1, 20) <= 0)
            return true;
        static char chunk[65536];
        if (polls[0].revents & POLLIN) {
            const ssize_t n = ::read(nMaster, chunk, sizeof chunk);
            if (n > 0)
                strShown.append(chunk, static_cast<size_t>(n));
        }
        if (bReadPipe && (polls[1].revents & (POLLIN | POLLHUP))) {
            const ssize_t n = ::read(nPipe, chunk, sizeof chunk);
            if (n == 0)
                return false;
            nPiped += n > 0 ? static_cast<size_t>(n) : 0;
        }
        return true;
    };
    // Stalled, each reader loses one burst of a few kilobytes per wait
    // bound: the simulator takes some seconds to send the rest.
    auto end = std::chrono::steady_clock::now() + 120s;
    while (!sim.Ended() && std::chrono::steady_clock::now() < end)
        readSome(false);
    ASSERT_TRUE(sim.Ended());
    capture.Signal(SIGTERM);
    end = std::chrono::steady_clock::now() + 120s;
    while (readSome(true) && std::chrono::steady_clock::now() < end) {
    }
    const int nExit = capture.Wait();
    while (readSome(false) && strShown.find("Data lost: the capture") == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
    }
    // Data lost is 4. A log still behind when its second of grace after the
    // signal ran out (a sanitizer build is that slow) ends it with 1, which
    // takes precedence and is said as well.
    if (nExit == 1)
        EXPECT_NE(strShown.find("records short of the capture"), std::string::npos) << strShown;
    else
        EXPECT_EQ(nExit, 4) << strShown;
    ::close(nPipe);
    ::close(nMaster);

    const std::vector<ComRecord> records = LoadCapture(base, 2 * kPerPort + 16);
    // Every record's line went through the pipe, unless the log was given up.
    if (nExit == 4)
        EXPECT_GT(nPiped - nFilled, records.size());
    int64_t llStored[3] = {};
    int64_t llEvents = 0;
    for (const ComRecord& record : records) {
        llStored[record.port == 2 ? 2 : 1] += record.value <= 255 ? 1 : 0;
        llEvents += record.value > 255 ? 1 : 0;
    }
    for (int nPort = 1; nPort <= 2; ++nPort) {
        SCOPED_TRACE(nPort);
        const SBulkGaps gaps =
            CheckBulkGaps(records, nPort, kPerPort, {kPerPort - llStored[nPort]});
        EXPECT_EQ(gaps.strError, "");
    }
    const int64_t llLost = 2 * kPerPort - llStored[1] - llStored[2];
    EXPECT_NE(strShown.find("vomar-capture: Data lost: the capture holds 2 overflow or overrun "
                            "records, each where received characters are missing. " +
                            std::to_string(llLost) +
                            " received records came faster than the capture could take them in."),
              std::string::npos)
        << strShown;
    const size_t nStatus = strShown.rfind("line events: ");
    ASSERT_NE(nStatus, std::string::npos) << strShown;
    EXPECT_EQ(std::atoll(strShown.c_str() + nStatus + 13), llEvents) << strShown;
}
