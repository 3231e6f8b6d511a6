// vomar-capture as Wireshark's capture source: its answers to Wireshark's
// questions, and tshark finding its interface in an extcap folder.
#include "res/Version.h"
#include "tests/capture/CCaptureProcess.h"
#include "tests/support/CLineSimProcess.h"
#include "tests/support/CTsharkProcess.h"
#include "tests/support/TsharkFields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ExtcapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/vomar-extcap-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

const std::string kVersionLine = std::string("extcap {version=") + kVomarVersion + "}\n";

TEST_F(ExtcapTest, AnswersWiresharksQuestions) {
    const struct {
        std::vector<std::string> args;
        std::string strExpected;
    } cases[] = {
        // As Wireshark asks when it lists interfaces.
        {{"--extcap-interfaces", "--extcap-version=4.0"},
         kVersionLine + "interface {value=vomar}{display=Vomar: two serial ports}\n"},
        {{"--extcap-version"}, kVersionLine},
        {{"--extcap-dlts", "--extcap-interface", "vomar"},
         "dlt {number=147}{name=USER0}{display=Serial frames of both ports}\n"},
        {{"--extcap-interface=vomar", "--extcap-dlts"},
         "dlt {number=147}{name=USER0}{display=Serial frames of both ports}\n"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.args.front());
        CCaptureProcess capture(m_dir, item.args);
        EXPECT_EQ(capture.Wait(), 0) << capture.Err();
        EXPECT_EQ(capture.Out(), item.strExpected);
        EXPECT_EQ(capture.Err(), "");
    }
}

// The capture dialog's fields start from the settings file: the devices of
// the two ports' COM numbers, and the baud rate.
TEST_F(ExtcapTest, ConfigurationDefaultsComeFromTheSettings) {
    const fs::path ini = m_dir / "VOMAR.INI";
    std::ofstream(ini) << "[Geraete]\nCOM1=/dev/ttyUSB7\nCOM3=/dev/serial/by-id/usb-FTDI-if00\n"
                       << "[SchnittstellenParameter]\nBaudRate=19200\nZweite Schnittstelle=3\n";
    CCaptureProcess capture(
        m_dir, {"--extcap-config", "--extcap-interface", "vomar", "--settings", ini.string()});
    ASSERT_EQ(capture.Wait(), 0) << capture.Err();
    EXPECT_EQ(capture.Out(),
              "arg {number=0}{call=--port1}{display=First port}{type=string}"
              "{default=/dev/ttyUSB7}{tooltip=The device of the first port, COM1}\n"
              "arg {number=1}{call=--port2}{display=Second port}{type=string}"
              "{default=/dev/serial/by-id/usb-FTDI-if00}{tooltip=The device of the second port, "
              "COM3}\n"
              "arg {number=2}{call=--baud}{display=Baud rate}{type=unsigned}{range=50,20000000}"
              "{default=19200}{tooltip=The baud rate of both ports}\n"
              "arg {number=3}{call=--gap}{display=Frame gap (µs)}{type=unsigned}"
              "{range=0,60000000}{default=0}{tooltip=The idle time that ends a frame, in "
              "microseconds; 0: 3.5 character times at the line settings, 1750 µs above 19200 "
              "baud}\n");

    // A device name the answer's grammar cannot hold gets no default; the
    // other port keeps its own.
    std::ofstream(ini) << "[Geraete]\nCOM1=/dev/odd{name}\n";
    CCaptureProcess odd(
        m_dir, {"--extcap-config", "--extcap-interface=vomar", "--settings", ini.string()});
    ASSERT_EQ(odd.Wait(), 0) << odd.Err();
    EXPECT_NE(odd.Out().find("{display=First port}{type=string}{tooltip="), std::string::npos)
        << odd.Out();
    EXPECT_NE(odd.Out().find("{default=/dev/ttyS1}"), std::string::npos) << odd.Out();
}

TEST_F(ExtcapTest, QuestionsAboutAnotherInterfaceAreUsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* pszMessage;
    } cases[] = {
        {{"--extcap-dlts"}, "this question needs --extcap-interface vomar"},
        {{"--extcap-config", "--extcap-interface", "eth0"},
         "no interface 'eth0': the one here is vomar"},
        {{"--extcap-interface"}, "--extcap-interface needs a value"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.pszMessage);
        CCaptureProcess capture(m_dir, item.args);
        EXPECT_EQ(capture.Wait(), 2);
        EXPECT_EQ(capture.Out(), "");
        EXPECT_NE(capture.Err().find(item.pszMessage), std::string::npos) << capture.Err();
    }
}

// An extcap folder holding a link to vomar-capture, as the package puts one
// in Wireshark's.
fs::path MakeExtcapFolder(const fs::path& dir) {
    const char* pBin = std::getenv("VOMAR_BIN_DIR");
    const fs::path program = fs::absolute(fs::path(pBin ? pBin : "../bin") / "vomar-capture");
    const fs::path extcap = dir / "extcap";
    fs::create_directory(extcap);
    fs::permissions(extcap, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::create_symlink(program, extcap / "vomar-capture");
    return extcap;
}

// Wireshark's own listing: a link to vomar-capture in an extcap folder
// makes tshark -D offer the interface.
TEST_F(ExtcapTest, TsharkListsTheInterface) {
    SKIP_WITHOUT_TSHARK();
    const fs::path extcap = MakeExtcapFolder(m_dir);
    CTsharkProcess tshark(m_dir, {"-D"}, -1, {"WIRESHARK_EXTCAP_DIR=" + extcap.string()});
    ASSERT_TRUE(tshark.Started());
    EXPECT_EQ(tshark.Wait(), 0) << tshark.Errors();
    EXPECT_NE(tshark.Output().find(". vomar (Vomar: two serial ports)\n"), std::string::npos)
        << tshark.Output() << tshark.Errors();
}

// tshark captures on the interface as Wireshark's capture dialog does: it
// starts vomar-capture with the dialog's fields (here their defaults, from
// the settings file vomar-capture finds in the user's configuration folder,
// and the gap given), reads the demo's frames from its FIFO, and stops it
// after the duration, which vomar-capture takes as the normal end.
TEST_F(ExtcapTest, TsharkCapturesTheDemoOnTheInterface) {
    SKIP_WITHOUT_TSHARK();
    CLineSimProcess sim({"demo", "--cycles", "0", "--baud", "9600"});
    ASSERT_TRUE(sim.Ready());
    // tshark runs as nobody when the test is root, and so does its capture.
    ::chmod(sim.Dir().c_str(), 0755);
    for (const int nPort : {1, 2})
        ::chmod(fs::canonical(sim.Link(nPort)).c_str(), 0666);
    const fs::path config = m_dir / "config" / "vomar";
    fs::create_directories(config);
    std::ofstream(config / "VOMAR.INI")
        << "[Geraete]\nCOM1=" << sim.Link(1).string() << "\nCOM2=" << sim.Link(2).string()
        << "\n[SchnittstellenParameter]\nBaudRate=9600\n";
    for (const fs::path& folder : {m_dir / "config", config})
        ::chmod(folder.c_str(), 0777);
    const fs::path extcap = MakeExtcapFolder(m_dir);
    std::vector<std::string> args{"-i",         "vomar", "-a",
                                  "duration:5", "-o",    "extcap.vomar.gap:100000"};
    args.insert(args.end(), kTsharkModbusOptions.begin(), kTsharkModbusOptions.end());
    for (const auto& arg : TsharkFieldArgs({"frame.interface_name", "frame.len", "mbrtu.unit_id",
                                            "modbus.func_code", "mbrtu.crc16.status"}))
        args.push_back(arg);
    CTsharkProcess tshark(m_dir, args, -1, {"WIRESHARK_EXTCAP_DIR=" + extcap.string()});
    ASSERT_TRUE(tshark.Started());
    ASSERT_EQ(tshark.Wait(), 0) << tshark.Errors();
    // Whole poll cycles, each a request and its answer (every tenth an
    // exception); the last may be cut by the stop.
    const auto lines = TsharkLines(tshark.Output());
    ASSERT_GE(lines.size(), 8u) << tshark.Output() << tshark.Errors();
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 2 == 0)
            EXPECT_EQ(lines[i], "COM1|8|1|3|1");
        else if (i % 20 == 19)
            EXPECT_EQ(lines[i], "COM2|5|1|3|1");
        else
            EXPECT_EQ(lines[i], "COM2|11|1|3|1");
    }
    // The capture ended without complaint: Wireshark shows its messages.
    EXPECT_EQ(tshark.Errors().find("vomar-capture"), std::string::npos) << tshark.Errors();
}

} // namespace
