// vomar-capture --pcapng on the line simulator's lines, read by Debian's
// tshark: the frames of the Modbus demo with their CRCs, a live pipe, and
// the outputs that fail.
#include "frames/ModbusRtu.h"
#include "tests/capture/CCaptureProcess.h"
#include "tests/support/CLineSimProcess.h"
#include "tests/support/CTsharkProcess.h"
#include "tests/support/TsharkFields.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Frames end at 100 ms of silence: far more than a pause within a frame on
// a busy machine, far less than the demo's 250 ms between polls.
const std::string kGapUs = "100000";

class PcapngCaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/vomar-capture-pcapng-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_dir = dir;
        ::chmod(dir, 0777);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The simulator's lines as COM1 and COM2 at 9600 baud, with the frames
    // read as Modbus RTU.
    fs::path WriteSettings(const CLineSimProcess& sim) const {
        const fs::path path = m_dir / "capture.ini";
        std::ofstream(path) << "[Geraete]\nCOM1=" << sim.Link(1).string()
                            << "\nCOM2=" << sim.Link(2).string()
                            << "\n[SchnittstellenParameter]\nBaudRate=9600\n"
                            << "[Rahmen]\nProtokoll=Modbus RTU\n";
        return path;
    }

    // tshark's lines for the data packets of a file, fields split by '|'.
    std::vector<std::string> DataPackets(const fs::path& file,
                                         const std::vector<std::string>& fields) const {
        std::vector<std::string> args{"-r", file.string(), "-Y", "frame.len > 0"};
        args.insert(args.end(), kTsharkModbusOptions.begin(), kTsharkModbusOptions.end());
        for (const auto& arg : TsharkFieldArgs(fields))
            args.push_back(arg);
        CTsharkProcess tshark(m_dir, args);
        EXPECT_TRUE(tshark.Started());
        EXPECT_EQ(tshark.Wait(), 0) << tshark.Errors();
        return TsharkLines(tshark.Output());
    }

    // Runs vomar-capture until the simulator has ended, then ends it as
    // Ctrl+C does; its exit code.
    int CaptureUntilTheLinesEnd(CLineSimProcess& sim, const std::vector<std::string>& args) {
        CCaptureProcess capture(m_dir, args);
        EXPECT_EQ(sim.Wait(), 0);
        capture.Signal(SIGINT);
        const int nStatus = capture.Wait();
        m_strErr = capture.Err();
        return nStatus;
    }

    fs::path m_dir;
    std::string m_strErr;
};

// Every frame of the demo is one packet that tshark reads as Modbus RTU
// with a good CRC: requests to unit 1 on COM1, answers on COM2.
TEST_F(PcapngCaptureTest, DemoDecodesAsModbusWithEveryCrcVerified) {
    SKIP_WITHOUT_TSHARK();
    CLineSimProcess sim({"demo", "--cycles", "6", "--baud", "9600"});
    ASSERT_TRUE(sim.Ready());
    const fs::path file = m_dir / "demo.pcapng";
    ASSERT_EQ(CaptureUntilTheLinesEnd(sim, {"--settings", WriteSettings(sim).string(), "--pcapng",
                                            file.string(), "--gap", kGapUs}),
              0)
        << m_strErr;
    const auto lines = DataPackets(file, {"frame.interface_name", "frame.len", "mbrtu.unit_id",
                                          "modbus.func_code", "mbrtu.crc16.status"});
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        expected.push_back("COM1|8|1|3|1");
        expected.push_back("COM2|11|1|3|1");
    }
    EXPECT_EQ(lines, expected);
}

// A frame with a corrupted byte: tshark finds its CRC bad, and Vomar's own
// reading marks the packet (the link layer's CRC error bit and a comment).
TEST_F(PcapngCaptureTest, CorruptedByteShowsAsABadCrc) {
    SKIP_WITHOUT_TSHARK();
    std::vector<uint8_t> request{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03};
    const uint16_t nCrc = ModbusCrc(request);
    request.push_back(static_cast<uint8_t>(nCrc));
    request.push_back(static_cast<uint8_t>(nCrc >> 8));
    std::vector<uint8_t> corrupted = request;
    corrupted[3] ^= 0x10;
    const auto hex = [](const std::vector<uint8_t>& bytes) {
        std::string strHex;
        for (const uint8_t b : bytes) {
            char text[4];
            std::snprintf(text, sizeof text, " %02X", b);
            strHex += text;
        }
        return strHex;
    };
    const fs::path script = m_dir / "corrupted.script";
    std::ofstream(script) << "1 0" << hex(request) << "\n1 300" << hex(corrupted) << "\n1 300"
                          << hex(request) << "\n";
    CLineSimProcess sim({"script", script.string()});
    ASSERT_TRUE(sim.Ready());
    const fs::path file = m_dir / "corrupted.pcapng";
    ASSERT_EQ(CaptureUntilTheLinesEnd(sim, {"--settings", WriteSettings(sim).string(), "--pcapng",
                                            file.string(), "--gap", kGapUs}),
              0)
        << m_strErr;
    char comment[64];
    std::snprintf(comment, sizeof comment, "Bad CRC 0x%04X, should be 0x%04X", nCrc,
                  ModbusCrc(std::span(corrupted).first(6)));
    EXPECT_EQ(DataPackets(file, {"frame.len", "mbrtu.crc16.status", "frame.packet_flags_crc_error",
                                 "frame.comment"}),
              (std::vector<std::string>{"8|1|0|", "8|0|1|" + std::string(comment), "8|1|0|"}));
}

// With "-" the frames go into a pipe as they close: tshark shows the first
// one while the capture runs on.
TEST_F(PcapngCaptureTest, StandardOutputFeedsTsharkLive) {
    SKIP_WITHOUT_TSHARK();
    CLineSimProcess sim({"demo", "--cycles", "0", "--baud", "9600"});
    ASSERT_TRUE(sim.Ready());
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    std::vector<std::string> args{"-l",
                                  "-i",
                                  "-",
                                  "-T",
                                  "fields",
                                  "-e",
                                  "frame.interface_name",
                                  "-e",
                                  "frame.len",
                                  "-e",
                                  "mbrtu.crc16.status"};
    args.insert(args.end(), kTsharkModbusOptions.begin(), kTsharkModbusOptions.end());
    CTsharkProcess tshark(m_dir, args, pipeFds[0]);
    ::close(pipeFds[0]);
    SChildStreams streams;
    streams.nOutFd = pipeFds[1];
    CCaptureProcess capture(
        m_dir, {"--settings", WriteSettings(sim).string(), "--pcapng", "-", "--gap", kGapUs},
        streams);
    ::close(pipeFds[1]);
    ASSERT_TRUE(tshark.Started());
    EXPECT_TRUE(tshark.WaitForOutput("COM1\t8\t1\nCOM2\t11\t1\n"))
        << "no frame arrived while the capture ran: " << tshark.Output() << tshark.Errors();
    EXPECT_TRUE(capture.IsRunning()) << capture.Err();
    capture.Signal(SIGTERM);
    EXPECT_EQ(capture.Wait(), 0) << capture.Err();
    EXPECT_EQ(tshark.Wait(), 0) << tshark.Errors();
}

// An output that fails ends the run with status 1 and a message naming it
// and the reason; the capture files are written all the same. One that
// cannot be made is found before any port opens (a missing device here
// would be status 3), and a run whose ports fail leaves no file behind.
TEST_F(PcapngCaptureTest, OutputThatFailsIsNamedWithItsReason) {
    CLineSimProcess sim({"demo", "--cycles", "0", "--baud", "9600"});
    ASSERT_TRUE(sim.Ready());
    const std::string strIni = WriteSettings(sim).string();
    const fs::path base = m_dir / "kept";
    const struct {
        const char* pName;
        std::vector<std::string> args;
        int nStatus;
        std::string strMessage;
    } cases[] = {
        {"standard output on /dev/full",
         {"--pcapng", "-"},
         1,
         "the frames on standard output (/dev/full) cannot be written: No space left on device"},
        {"closed pipe",
         {"--pcapng", "-"},
         1,
         "the frames on standard output cannot be written: Broken pipe"},
        {"file /dev/full",
         {"--pcapng", "/dev/full"},
         1,
         "/dev/full cannot be written: No space left on device"},
        {"missing folder",
         {"--pcapng", (m_dir / "missing" / "x.pcapng").string(), "--port1", "/nonexistent/tty"},
         1,
         (m_dir / "missing" / "x.pcapng").string() +
             " cannot be created: No such file or directory"},
        {"port that fails",
         {"--pcapng", (m_dir / "never.pcapng").string(), "--port1", "/nonexistent/tty"},
         3,
         "/nonexistent/tty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        fs::remove(base.string() + ".BIN");
        std::vector<std::string> args{"--settings", strIni,  "--duration",
                                      "3600",       "--out", base.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        int pipeFds[2] = {-1, -1};
        SChildStreams streams;
        if (std::string(c.pName) == "closed pipe") {
            ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
            ::close(pipeFds[0]);
            streams.nOutFd = pipeFds[1];
        } else if (std::string(c.pName) == "standard output on /dev/full") {
            streams.outTo = "/dev/full";
        }
        CCaptureProcess capture(m_dir, args, streams);
        if (pipeFds[1] >= 0)
            ::close(pipeFds[1]);
        ASSERT_EQ(capture.Wait(), c.nStatus) << capture.Err();
        EXPECT_NE(capture.Err().find(c.strMessage), std::string::npos) << capture.Err();
        EXPECT_EQ(fs::exists(base.string() + ".BIN"), c.nStatus == 1 && c.args.size() == 2);
    }
    EXPECT_FALSE(fs::exists(m_dir / "never.pcapng"));
}

// --gap takes whole microseconds from 0 (automatic) to an hour; anything
// else is a usage error naming the value. A gap taken goes on to the ports,
// which fail here (status 3).
TEST_F(PcapngCaptureTest, GapIsWholeMicrosecondsUpToAnHour) {
    const struct {
        const char* pGap;
        int nStatus;
    } cases[] = {
        {"0", 3},
        {"1750", 3},
        {"3600000000", 3},
        {"3600000001", 2},
        {"-1", 2},
        {"fast", 2},
        {"1e3", 2},
        {"12.5", 2},
        {"+5", 2},
        {" 5", 2},
        {"99999999999999999999", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pGap);
        CCaptureProcess capture(m_dir, {"--pcapng", (m_dir / "gap.pcapng").string(), "--port1",
                                        "/nonexistent/tty", "--gap", c.pGap});
        EXPECT_EQ(capture.Wait(), c.nStatus) << capture.Err();
        if (c.nStatus == 2) {
            EXPECT_NE(capture.Err().find(std::string("--gap: '") + c.pGap +
                                         "' is not a whole number of microseconds from 0 "
                                         "(automatic) to 3600000000 (an hour)"),
                      std::string::npos)
                << capture.Err();
        }
    }
}

// Two outputs cannot share standard output, and Wireshark's capture needs
// its FIFO.
TEST_F(PcapngCaptureTest, OutputsThatCannotGoTogetherAreUsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* pMessage;
    } cases[] = {
        {{"--pcapng", "-", "--log"},
         "--pcapng - and --log both write to standard output: give --pcapng a FILE"},
        {{"--capture", "--extcap-interface", "vomar"},
         "--capture needs --fifo PATH, where Wireshark reads the frames"},
        {{"--capture", "--fifo", "/tmp/x"}, "this question needs --extcap-interface vomar"},
        {{"--capture", "--extcap-interface", "vomar", "--fifo", "/tmp/x", "--extcap-capture-filter",
          "port 80"},
         "--extcap-capture-filter: 'port 80': a capture here keeps every byte and takes no "
         "filter"},
        {{"--duration", "1"}, "nothing to keep: give --out NAME, --log, --pcapng FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pMessage);
        CCaptureProcess capture(m_dir, c.args);
        EXPECT_EQ(capture.Wait(), 2);
        EXPECT_NE(capture.Err().find(c.pMessage), std::string::npos) << capture.Err();
    }
}

} // namespace
