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
