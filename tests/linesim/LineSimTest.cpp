#include "platform/CSerialDeviceMap.h"
#include "records/ValueCodes.h"
#include "res/Version.h"
#include "serial/ComReaderThread.h"
#include "tests/serial/FakeWorkerOwner.h"
#include "tests/support/CLineSimProcess.h"
#include "tools/linesim/CLineScript.h"
#include "tools/linesim/LinePattern.h"

#include <gtest/gtest.h>

#include <asm/termbits.h>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(LineScript, ReadsStepsAndRejectsBadLines) {
    std::istringstream good("# a comment\n"
                            "\n"
                            "1 0 \"AT\\r\\n\"\n"
                            "2 12.5 4F 0x4b \"\\x1b\\\"\" 0d0a\n");
    CLineScript script;
    std::string error;
    // "0d0a" is not one byte: the whole script is refused.
    EXPECT_FALSE(script.Parse(good, error));
    EXPECT_NE(error.find("line 4"), std::string::npos) << error;

    std::istringstream fixed("1 0 \"AT\\r\\n\"\n2 12.5 4F 0x4b \"\\x1b\\\"\" 0d 0A\n");
    ASSERT_TRUE(script.Parse(fixed, error)) << error;
    ASSERT_EQ(script.Steps().size(), 2u);
    EXPECT_EQ(script.Steps()[0].nPort, 1);
    EXPECT_EQ(script.Steps()[0].bytes, (std::vector<uint8_t>{'A', 'T', '\r', '\n'}));
    EXPECT_EQ(script.Steps()[1].nPort, 2);
    EXPECT_DOUBLE_EQ(script.Steps()[1].dDelayMs, 12.5);
    EXPECT_EQ(script.Steps()[1].bytes, (std::vector<uint8_t>{0x4F, 0x4B, 0x1B, '"', 0x0D, 0x0A}));

    for (const char* bad :
         {"3 0 41", "1 x 41", "1 -5 41", "1 0 \"open", "1 0 GG", "1", "1 0 \"\\x4\""}) {
        std::istringstream in(bad);
        EXPECT_FALSE(script.Parse(in, error)) << bad;
    }
}

namespace {

// A port's bytes. The simulator's end is its devices going away: one
// I/O-error item may close a port's items, and nothing else may stand
// between its bytes.
std::vector<uint8_t> BytesOf(const std::vector<ReceivedChar>& items, int port) {
    std::vector<uint8_t> out;
    bool bGone = false;
    for (const auto& item : items) {
        if (item.port == port) {
            EXPECT_FALSE(bGone) << "an item after the vanishing";
            if (item.value == VALUE_IO_ERROR) {
                bGone = true;
                continue;
            }
            EXPECT_LT(item.value, 256);
            out.push_back(static_cast<uint8_t>(item.value));
        }
    }
    return out;
}

uint16_t Crc(const uint8_t* p, size_t n) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b) {
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<uint16_t>(crc >> 1);
        }
    }
    return crc;
}

} // namespace

TEST(LineSim, BulkArrivesCompleteAndInPatternOnBothPorts) {
    const size_t n = 300000;
    CLineSimProcess sim({"bulk", "--bytes", std::to_string(n)});
    ASSERT_TRUE(sim.Ready());
    CFakeWorkerOwner owner;
    ComReaderThread first(&owner), second(&owner);
    ASSERT_TRUE(first.Start(THREAD_PRIORITY_HIGHEST) && second.Start(THREAD_PRIORITY_HIGHEST));
    ASSERT_TRUE(first.OpenPort(1, "3000000,N,8,1", true, true)) << first.GetLastError();
    ASSERT_TRUE(second.OpenPort(2, "3000000,N,8,1", true, true)) << second.GetLastError();
    ASSERT_TRUE(owner.WaitForItems(2 * n));
    EXPECT_EQ(sim.Wait(), 0);
    const auto items = owner.Items();
    for (int port : {1, 2}) {
        const auto got = BytesOf(items, port);
        ASSERT_EQ(got.size(), n);
        EXPECT_EQ(LinePatternMismatch(port, 0, got.data(), got.size()), n) << port;
    }
}

TEST(LineSim, DemoIsAMasterPollingASlaveWithValidChecksums) {
    CLineSimProcess sim({"demo", "--cycles", "2", "--baud", "115200", "--linger", "0"});
    ASSERT_TRUE(sim.Ready());
    CFakeWorkerOwner owner;
    ComReaderThread first(&owner), second(&owner);
    ASSERT_TRUE(first.Start(THREAD_PRIORITY_HIGHEST) && second.Start(THREAD_PRIORITY_HIGHEST));
    ASSERT_TRUE(first.OpenPort(1, "115200,N,8,1", true, true));
    ASSERT_TRUE(second.OpenPort(2, "115200,N,8,1", true, true));
    EXPECT_EQ(sim.Wait(), 0);
    ASSERT_TRUE(owner.WaitForItems(2 * 8 + 2 * 11));
    const auto requests = BytesOf(owner.Items(), 1);
    const auto responses = BytesOf(owner.Items(), 2);
    ASSERT_EQ(requests.size(), 16u);
    ASSERT_EQ(responses.size(), 22u);
    for (size_t at = 0; at < 16; at += 8) {
        EXPECT_EQ(requests[at], 0x01);
        EXPECT_EQ(requests[at + 1], 0x03);
        EXPECT_EQ(Crc(&requests[at], 8), 0) << "a frame with its CRC checks to 0";
    }
    for (size_t at = 0; at < 22; at += 11) {
        EXPECT_EQ(responses[at + 2], 6) << "three registers";
        EXPECT_EQ(Crc(&responses[at], 11), 0);
    }
}

namespace {

// What a monitor does to a line when it opens it (changes its settings),
// then it goes away again: nobody reads the line after that.
bool OpenAndLeave(const fs::path& link) {
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    termios2 tio{};
    bool ok = ::ioctl(fd, TCGETS2, &tio) == 0;
    tio.c_iflag ^= IGNBRK;
    ok = ok && ::ioctl(fd, TCSETS2, &tio) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// SIGINT and SIGTERM stop the simulator in every mode, while it waits for a
// monitor and after the monitor has closed the lines, when a line that no
// one reads any more is full and bulk data waits for room that never comes.
TEST(LineSim, StopsOnSigintAndSigtermInEveryMode) {
    char scriptPath[] = "/tmp/vomar-linesim-script-XXXXXX";
    const int scriptFd = ::mkstemp(scriptPath);
    ASSERT_GE(scriptFd, 0);
    ::close(scriptFd);
    std::ofstream(scriptPath) << "1 0 \"AT\"\n2 60000 \"OK\"\n";
    const struct {
        std::vector<std::string> mode;
        bool bMonitorFirst;
    } cases[] = {
        {{"demo", "--cycles", "0"}, false},
        {{"demo", "--cycles", "0", "--baud", "115200"}, true},
        {{"script", scriptPath}, true},
        {{"bulk", "--bytes", "1000000000"}, true},
        {{"bulk", "--bytes", "1000000000", "--rate", "200000"}, true},
    };
    for (const auto& c : cases) {
        for (const int nSignal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(testing::Message()
                         << c.mode[0] << " " << c.mode.size() << " signal " << nSignal
                         << (c.bMonitorFirst ? " after" : " before") << " the monitor");
            CLineSimProcess sim(c.mode);
            ASSERT_TRUE(sim.Ready());
            if (c.bMonitorFirst) {
                ASSERT_TRUE(OpenAndLeave(sim.Link(1)) && OpenAndLeave(sim.Link(2)));
                // Long enough for the traffic to start and fill the lines.
                std::this_thread::sleep_for(300ms);
            }
            ASSERT_FALSE(sim.Ended());
            sim.Signal(nSignal);
            EXPECT_TRUE(sim.EndsWithin(2000));
            EXPECT_EQ(sim.ExitCode(), 0);
        }
    }
    ::unlink(scriptPath);
}

// Started with standard input, output or error closed, the simulator makes
// its lines on other numbers: the device paths it prints never arrive on a
// line, which carries exactly the script's bytes.
TEST(LineSim, ClosedStandardDescriptorPutsNothingOnTheLines) {
    char dir[] = "/tmp/vomar-linesim-closed-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const fs::path script = fs::path(dir) / "script";
    std::ofstream(script) << "1 0 \"ping\"\n2 0 \"pong\"\n";
    const char* pBin = std::getenv("VOMAR_BIN_DIR");
    for (const int nClosed : {0, 1, 2}) {
        SCOPED_TRACE(nClosed);
        const fs::path links[2] = {fs::path(dir) / "com1", fs::path(dir) / "com2"};
        std::string strSim = std::string(pBin ? pBin : "../bin") + "/vomar-linesim";
        std::string strLinks[2] = {links[0].string(), links[1].string()};
        std::string strScript = script.string();
        char port1[] = "--port1", port2[] = "--port2", wait[] = "--wait-open", mode[] = "script";
        char* argv[] = {strSim.data(), port1, strLinks[0].data(), port2,  strLinks[1].data(),
                        wait,          mode,  strScript.data(),   nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, nClosed);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 1000 && !(fs::is_symlink(links[0]) && fs::is_symlink(links[1])); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        // Open both as a monitor does; the simulator's end, once the script is
        // done, ends the reading.
        int fds[2];
        for (int p = 0; p < 2; ++p) {
            fds[p] = ::open(links[p].c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(fds[p], 0) << links[p];
            termios2 tio{};
            ASSERT_EQ(::ioctl(fds[p], TCGETS2, &tio), 0);
            tio.c_iflag ^= IGNBRK;
            ASSERT_EQ(::ioctl(fds[p], TCSETS2, &tio), 0);
        }
        // Both at once: the simulator ends once both lines are read.
        std::string received[2];
        pollfd polls[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        while (::poll(polls, 2, 10000) > 0) {
            bool bOpen = false;
            for (int p = 0; p < 2; ++p) {
                char chunk[256];
                const ssize_t n = polls[p].revents != 0 ? ::read(fds[p], chunk, sizeof chunk) : 0;
                if (n > 0) {
                    received[p].append(chunk, static_cast<size_t>(n));
                }
                if (polls[p].revents != 0 && n <= 0) {
                    polls[p].fd = -1; // the simulator's end of the line is gone
                }
                bOpen = bOpen || polls[p].fd >= 0;
            }
            if (!bOpen) {
                break;
            }
        }
        ::close(fds[0]);
        ::close(fds[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(received[0], "ping");
        EXPECT_EQ(received[1], "pong");
    }
    fs::remove_all(dir);
}

// A command line the simulator cannot use ends it at once with status 2
// (after the usage); help ends it with 0. None of them starts a line.
TEST(LineSim, RefusesBadCommandLines) {
    const char* pBin = std::getenv("VOMAR_BIN_DIR");
    const std::string strSim = std::string(pBin ? pBin : "../bin") + "/vomar-linesim";
    const struct {
        const char* args;
        int nStatus;
    } cases[] = {
        {"", 2},
        {"--help", 0},
        {"--version", 0},
        {"demo --baud", 2},
        {"demo --baud fast", 2},
        {"demo --baud 10", 2},
        {"demo --cycles -1", 2},
        {"bulk", 2},
        {"bulk --bytes 10 --rate", 2},
        {"demo --frobnicate", 2},
        {"script a b", 2},
        {"demo --port1", 2},
    };
    for (const auto& c : cases) {
        // A simulator that ran its mode instead would be stopped after 5 s.
        const std::string strCommand =
            "timeout 5 " + strSim + " " + c.args + " >/dev/null 2>&1 </dev/null";
        const int nResult = std::system(strCommand.c_str());
        ASSERT_TRUE(WIFEXITED(nResult)) << c.args;
        EXPECT_EQ(WEXITSTATUS(nResult), c.nStatus) << c.args;
    }
}

// --version names the program and the project's version, and ends.
TEST(LineSim, VersionNamesTheProgramAndItsVersion) {
    const char* pBin = std::getenv("VOMAR_BIN_DIR");
    const std::string strCommand =
        "timeout 5 " + std::string(pBin ? pBin : "../bin") + "/vomar-linesim --version </dev/null";
    FILE* pOut = ::popen(strCommand.c_str(), "r");
    ASSERT_NE(pOut, nullptr);
    std::string strOut;
    char buffer[256];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, pOut))
        strOut.append(buffer, n);
    const int nResult = ::pclose(pOut);
    ASSERT_TRUE(WIFEXITED(nResult));
    EXPECT_EQ(WEXITSTATUS(nResult), 0);
    EXPECT_EQ(strOut, std::string("vomar-linesim ") + kVomarVersion + "\n");
}
