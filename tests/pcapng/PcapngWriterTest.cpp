// CPcapngWriter's files and pipes read by Debian's tshark: the blocks,
// Modbus RTU frames with their CRC checked by Wireshark's own dissector,
// comments and flags, a live pipe, and the failures a writer meets.
#include "frames/CFrameStream.h"
#include "frames/ModbusRtu.h"
#include "pcapng/CPcapngFrameWriter.h"
#include "pcapng/CPcapngWriter.h"
#include "pcapng/PcapngLineEvent.h"
#include "records/ValueCodes.h"
#include "tests/support/CSmallTmpfs.h"
#include "tests/support/CTsharkProcess.h"
#include "tests/support/ModbusDemoRecords.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A Modbus RTU frame: the bytes and their CRC, low byte first.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> frame) {
    const uint16_t nCrc = ModbusCrc(frame);
    frame.push_back(static_cast<uint8_t>(nCrc));
    frame.push_back(static_cast<uint8_t>(nCrc >> 8));
    return frame;
}

// Decodes USER0 as Modbus RTU with the CRC checked, as the README's
// one-step setting does.
const std::vector<std::string> kModbusOptions{
    "-o", R"x(uat:user_dlts:"User 0 (DLT=147)","mbrtu","0","","0","")x", "-o",
    "mbrtu.crc_verification:TRUE"};

std::vector<std::string> FieldArgs(const std::vector<std::string>& fields) {
    std::vector<std::string> args{"-T", "fields", "-E", "separator=|"};
    for (const auto& field : fields) {
        args.push_back("-e");
        args.push_back(field);
    }
    return args;
}

std::vector<std::string> Lines(const std::string& strText) {
    std::vector<std::string> lines;
    std::stringstream in(strText);
    for (std::string strLine; std::getline(in, strLine);)
        lines.push_back(strLine);
    return lines;
}

class PcapngWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/vomar-pcapng-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_dir = dir;
        ::chmod(dir, 0777);
        std::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // tshark's lines for a file, one per packet, fields split by '|'.
    std::vector<std::string> Read(const fs::path& file, std::vector<std::string> args) {
        args.insert(args.begin(), {"-r", file.string()});
        CTsharkProcess tshark(m_dir, args);
        EXPECT_TRUE(tshark.Started());
        EXPECT_EQ(tshark.Wait(), 0) << tshark.Errors();
        return Lines(tshark.Output());
    }

    // A file of the two ports' interfaces, open for writing.
    int Create(const fs::path& file) {
        const int nFd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(nFd, 0) << file << ": " << std::strerror(errno);
        return nFd;
    }

    static void BeginTwoPorts(CPcapngWriter& writer) {
        ASSERT_TRUE(writer.WriteSectionHeader("vomar-capture test"));
        ASSERT_TRUE(writer.AddInterface("COM1", "/dev/ttyUSB0 19200 8E1"));
        ASSERT_TRUE(writer.AddInterface("COM2", "/dev/ttyUSB1 19200 8E1"));
    }

    fs::path m_dir;
};

// A master's requests on COM1 and a slave's answers on COM2, as Wireshark
// decodes them: unit, function, CRC state, port, description and time.
TEST_F(PcapngWriterTest, ModbusFramesDecodeWithTheirCrcChecked) {
    SKIP_WITHOUT_TSHARK();
    struct SCase {
        uint32_t nPort;
        uint64_t llMicroseconds;
        std::vector<uint8_t> frame;
        const char* pszExpected; // port|description|epoch|unit|function|CRC|exception
    };
    std::vector<uint8_t> corrupted = WithCrc({0x11, 0x03, 0x02, 0x00, 0x2A});
    corrupted[3] ^= 0x01;
    const SCase cases[] = {
        {0, 1700000000000001, WithCrc({0x11, 0x03, 0x00, 0x6B, 0x00, 0x01}),
         "COM1|/dev/ttyUSB0 19200 8E1|1700000000.000001000|17|3|1|"},
        {1, 1700000000004321, WithCrc({0x11, 0x03, 0x02, 0x00, 0x2A}),
         "COM2|/dev/ttyUSB1 19200 8E1|1700000000.004321000|17|3|1|"},
        {0, 1700000001000000, WithCrc({0x11, 0x03, 0x00, 0x6B, 0x00, 0x01}),
         "COM1|/dev/ttyUSB0 19200 8E1|1700000001.000000000|17|3|1|"},
        // One byte changed after the CRC was computed.
        {1, 1700000001003000, corrupted,
         "COM2|/dev/ttyUSB1 19200 8E1|1700000001.003000000|17|3|0|"},
        // An exception response: function | 0x80, exception 2.
        {1, 4102444800999999, WithCrc({0x05, 0x86, 0x02}),
         "COM2|/dev/ttyUSB1 19200 8E1|4102444800.999999000|5|6|1|2"},
    };
    const fs::path file = m_dir / "modbus.pcapng";
    const int nFd = Create(file);
    CPcapngWriter writer(nFd);
    BeginTwoPorts(writer);
    for (const auto& item : cases)
        ASSERT_TRUE(writer.WritePacket(item.nPort, item.llMicroseconds, item.frame));
    ASSERT_TRUE(writer.Flush());
    EXPECT_EQ(writer.GetPacketsWritten(), std::size(cases));
    ASSERT_EQ(::close(nFd), 0);

    std::vector<std::string> args = kModbusOptions;
    for (const auto& arg : FieldArgs({"frame.interface_name", "frame.interface_description",
                                      "frame.time_epoch", "mbrtu.unit_id", "modbus.func_code",
                                      "mbrtu.crc16.status", "modbus.exception_code"}))
        args.push_back(arg);
    const auto lines = Read(file, args);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], cases[i].pszExpected) << "packet " << i + 1;

    // The bad one as a reader sees it in the packet's details ...
    args = kModbusOptions;
    args.insert(args.end(), {"-V", "-Y", "frame.number == 4"});
    const auto details = Read(file, args);
    std::string strDetails;
    for (const auto& line : details)
        strDetails += line + "\n";
    // ... with its interface's block: link type USER0, microseconds.
    for (const char* pszExpected :
         {"[CRC-16 Status: Bad]", "Incorrect CRC [should be", "Interface id: 1 (COM2)",
          "Encapsulation type: USER 0 (45)", "Arrival Time: Nov 14, 2023 22:13:21.003000000 UTC"})
        EXPECT_NE(strDetails.find(pszExpected), std::string::npos) << pszExpected << "\n"
                                                                   << strDetails;
}

// Each line event as a packet: its comment, and the link-layer error bit
// where one fits, as tshark shows them.
TEST_F(PcapngWriterTest, LineEventsShowTheirCommentsAndFlags) {
    SKIP_WITHOUT_TSHARK();
    const struct {
        int nValue;
        const char* pszExpected; // comment|flags|CRC error|symbol error
    } cases[] = {
        {VALUE_BREAK, "Break|||"},
        {VALUE_FRAMING, "Framing error|0x80000000|0|1"},
        {VALUE_PARITY, "Parity error|0x01000000|1|0"},
        {VALUE_OVERRUN, "Overrun: received data lost|||"},
        {VALUE_RX_OVERFLOW, "Receive buffer overflow: received data lost|||"},
        {VALUE_IO_ERROR, "I/O error|||"},
        {VALUE_TX_FULL, "Transmit buffer full|||"},
    };
    EXPECT_TRUE(PcapngLineEvent(0x41).strComment.empty());
    const fs::path file = m_dir / "events.pcapng";
    const int nFd = Create(file);
    CPcapngWriter writer(nFd);
    BeginTwoPorts(writer);
    uint64_t llTime = 1700000000000000;
    for (const auto& item : cases) {
        const SPcapngLineEvent event = PcapngLineEvent(item.nValue);
        ASSERT_TRUE(writer.WritePacket(0, ++llTime, {}, event.strComment, event.nFlags));
    }
    ASSERT_TRUE(writer.Flush());
    ::close(nFd);
    const auto lines =
        Read(file, FieldArgs({"frame.comment", "frame.packet_flags", "frame.packet_flags_crc_error",
                              "frame.packet_flags_symbol_error"}));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], cases[i].pszExpected) << "packet " << i + 1;
}

// Flushing each block: tshark reading the pipe shows a packet while the
// writer is still open, so a live capture reaches Wireshark as it comes.
TEST_F(PcapngWriterTest, FlushingWriterFeedsTsharkThroughAPipeAsItGoes) {
    SKIP_WITHOUT_TSHARK();
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    CTsharkProcess tshark(m_dir,
                          {"-l", "-r", "-", "-T", "fields", "-e", "frame.number", "-e",
                           "frame.interface_name", "-e", "mbrtu.unit_id", "-e", "frame.len",
                           kModbusOptions[0], kModbusOptions[1], kModbusOptions[2],
                           kModbusOptions[3]},
                          pipeFds[0]);
    ::close(pipeFds[0]);
    ASSERT_TRUE(tshark.Started());
    CPcapngWriter writer(pipeFds[1], true);
    BeginTwoPorts(writer);
    const auto request = WithCrc({0x01, 0x04, 0x00, 0x00, 0x00, 0x02});
    ASSERT_TRUE(writer.WritePacket(0, 1700000000000000, request));
    EXPECT_TRUE(tshark.WaitForOutput("1\tCOM1\t1\t8\n"))
        << "the first packet did not arrive while the writer was open: " << tshark.Output()
        << tshark.Errors();
    const auto response = WithCrc({0x01, 0x04, 0x04, 0x00, 0x01, 0x00, 0x02});
    ASSERT_TRUE(writer.WritePacket(1, 1700000000010000, response));
    EXPECT_TRUE(tshark.WaitForOutput("2\tCOM2\t1\t9\n")) << tshark.Output() << tshark.Errors();
    ::close(pipeFds[1]);
    EXPECT_EQ(tshark.Wait(), 0) << tshark.Errors();
    EXPECT_EQ(tshark.Output(), "1\tCOM1\t1\t8\n2\tCOM2\t1\t9\n");
}

// A reader that went away: EPIPE, kept for every later call, and no packet
// counted as written.
TEST_F(PcapngWriterTest, ClosedPipeFailsWithEpipeAndStaysFailed) {
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    ::close(pipeFds[0]);
    CPcapngWriter writer(pipeFds[1]);
    ASSERT_TRUE(writer.WriteSectionHeader("test"));
    ASSERT_TRUE(writer.AddInterface("COM1", ""));
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_TRUE(writer.WritePacket(0, 1, bytes)); // gathered, not yet written
    EXPECT_FALSE(writer.Flush());
    EXPECT_EQ(writer.GetLastError(), EPIPE);
    EXPECT_TRUE(writer.HasFailed());
    EXPECT_EQ(writer.GetPacketsWritten(), 0u);
    errno = 0;
    EXPECT_FALSE(writer.WritePacket(0, 2, bytes));
    EXPECT_EQ(errno, EPIPE);
    EXPECT_FALSE(writer.Flush());
    ::close(pipeFds[1]);
}

// A full disk: ENOSPC, the file cut back to its last whole block, which
// tshark reads without complaint, holding exactly the packets counted.
TEST_F(PcapngWriterTest, FullDiskKeepsOnlyWholeBlocks) {
    SKIP_WITHOUT_TSHARK();
    CSmallTmpfs tmpfs("256k");
    if (!tmpfs.Ok())
        GTEST_SKIP() << "no small file system to fill: " << tmpfs.Reason();
    const fs::path file = tmpfs.Dir() / "full.pcapng";
    const int nFd = Create(file);
    CPcapngWriter writer(nFd);
    BeginTwoPorts(writer);
    const std::vector<uint8_t> frame(1000, 0x55);
    bool bOk = true;
    for (uint64_t i = 0; i < 1000 && bOk; ++i)
        bOk = writer.WritePacket(static_cast<uint32_t>(i % 2), 1700000000000000 + i, frame);
    if (bOk)
        bOk = writer.Flush();
    ASSERT_FALSE(bOk) << "1 MB fitted into a 256 KiB file system";
    EXPECT_EQ(writer.GetLastError(), ENOSPC);
    ::close(nFd);
    const auto lines = Read(file, FieldArgs({"frame.len"}));
    EXPECT_EQ(lines.size(), writer.GetPacketsWritten());
    // The gathered piece that failed is gone: the 192 bytes of the section
    // header and interfaces, then whole blocks of 1032 (1000 data, 32 of
    // block).
    EXPECT_EQ(fs::file_size(file), 192 + 1032 * writer.GetPacketsWritten());
    EXPECT_GT(writer.GetPacketsWritten(), 0u);
}

// The Lua file the package installs in Wireshark's plugin folder maps the
// link type to Modbus RTU by itself, with no user link type set up.
TEST_F(PcapngWriterTest, PackagedLuaFileDecodesModbusWithoutSettings) {
    SKIP_WITHOUT_TSHARK();
    const fs::path file = m_dir / "lua.pcapng";
    const int nFd = Create(file);
    CPcapngWriter writer(nFd);
    BeginTwoPorts(writer);
    ASSERT_TRUE(
        writer.WritePacket(0, 1700000000000000, WithCrc({0x07, 0x01, 0x00, 0x13, 0x00, 0x25})));
    ASSERT_TRUE(writer.WritePacket(1, 1700000000020000, WithCrc({0x07, 0x81, 0x03})));
    ASSERT_TRUE(writer.Flush());
    ::close(nFd);
    const fs::path lua = fs::path(VOMAR_SOURCE_DIR) / "packaging" / "vomar-modbus.lua";
    std::vector<std::string> args{"-X", "lua_script:" + lua.string(), "-o",
                                  "mbrtu.crc_verification:TRUE"};
    for (const auto& arg : FieldArgs({"frame.protocols", "mbrtu.unit_id", "modbus.func_code",
                                      "modbus.exception_code", "mbrtu.crc16.status"}))
        args.push_back(arg);
    EXPECT_EQ(Read(file, args),
              (std::vector<std::string>{"mbrtu:modbus|7|1||1", "mbrtu:modbus|7|1|3|1"}));
    // Without it the same file is the user link type's bare data.
    EXPECT_EQ(Read(file, FieldArgs({"frame.protocols", "mbrtu.unit_id"})),
              (std::vector<std::string>{"user_dlt:data|", "user_dlt:data|"}));
}

// Refusals: a packet on no interface or too large for Wireshark is not
// written and leaves the writer working.
TEST_F(PcapngWriterTest, RefusedPacketsWriteNothingAndDoNotStick) {
    const fs::path file = m_dir / "refused.pcapng";
    const int nFd = Create(file);
    CPcapngWriter writer(nFd);
    const uint8_t byte[] = {7};
    EXPECT_FALSE(writer.AddInterface("COM1", "")); // before the section header
    EXPECT_EQ(writer.GetLastError(), EINVAL);
    BeginTwoPorts(writer);
    EXPECT_FALSE(writer.WritePacket(2, 1, byte));
    EXPECT_EQ(writer.GetLastError(), EINVAL);
    const std::vector<uint8_t> huge(CPcapngWriter::kMaxPacketBytes + 1);
    EXPECT_FALSE(writer.WritePacket(0, 1, huge));
    EXPECT_EQ(writer.GetLastError(), EMSGSIZE);
    EXPECT_FALSE(writer.HasFailed());
    EXPECT_TRUE(writer.WritePacket(1, 1, byte));
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(writer.GetPacketsWritten(), 1u);
    ::close(nFd);
}

// A run's frames as the window's export and vomar-capture write them: the
// demo's requests and answers on their ports' interfaces at the run's start
// plus their first byte, Modbus decoded by tshark with the CRC checked, a
// corrupted answer bad in both readings, and a break as a commented packet.
TEST_F(PcapngWriterTest, FramesOfARunDecodeAtTheirWallClockTimes) {
    SKIP_WITHOUT_TSHARK();
    ModbusDemoRecords demo = MakeModbusDemoRecords(3);
    std::vector<ComRecord> records = demo.records;
    // A data byte of the second answer changed on the line.
    const size_t nCorrupt =
        demo.requests[0].size() + demo.answers[0].size() + demo.requests[1].size() + 3;
    records[nCorrupt].value ^= 0x10;
    ComRecord event = records.back();
    event.value = VALUE_BREAK;
    event.sinceStart += 1'000'000'000;
    records.push_back(event);

    CFrameStream stream({.eProtocol = EFrameProtocol::ModbusRtu});
    stream.Add(records);
    stream.Flush();
    ASSERT_EQ(stream.GetCount(), 7u);

    const fs::path file = m_dir / "run.pcapng";
    const int nFd = Create(file);
    CPcapngWriter writer(nFd);
    const int64_t llStart = 1700000000000000;
    CPcapngFrameWriter frames(writer, llStart);
    const SPcapngPort ports[] = {{1, "/dev/ttyUSB0", {9600, 'N', 8, 1}},
                                 {2, "", {19200, 'E', 7, 2}}};
    ASSERT_TRUE(frames.Begin("vomar test", ports));
    for (size_t i = 0; i < stream.GetCount(); ++i)
        ASSERT_TRUE(frames.Write(stream.GetFrame(i))) << "frame " << i + 1;
    ComFrame stray = stream.GetFrame(0);
    stray.nPort = 3;
    EXPECT_FALSE(frames.Write(stray));
    EXPECT_EQ(writer.GetLastError(), EINVAL);
    ASSERT_TRUE(writer.Flush());
    ASSERT_EQ(::close(nFd), 0);

    std::vector<std::string> args = kModbusOptions;
    for (const auto& arg : FieldArgs({"frame.interface_name", "frame.interface_description",
                                      "frame.time_epoch", "frame.len", "mbrtu.crc16.status",
                                      "frame.comment", "frame.packet_flags_crc_error"}))
        args.push_back(arg);
    const auto lines = Read(file, args);
    ASSERT_EQ(lines.size(), stream.GetCount());
    for (size_t i = 0; i < lines.size(); ++i) {
        const ComFrame& frame = stream.GetFrame(i);
        const int64_t llMicros = llStart + frame.FirstMicroseconds();
        char time[40];
        std::snprintf(time, sizeof time, "%lld.%06lld000",
                      static_cast<long long>(llMicros / 1000000),
                      static_cast<long long>(llMicros % 1000000));
        const std::string strPort =
            frame.nPort == 1 ? "COM1|/dev/ttyUSB0, 9600 baud, 8N1|" : "COM2|19200 baud, 7E2|";
        std::string strRest;
        if (frame.IsEvent())
            strRest = "0||Break|0";
        else if (i == 3)
            strRest = std::to_string(frame.bytes.size()) + "|0|Bad CRC 0x" + [&] {
                char hex[32];
                std::snprintf(hex, sizeof hex, "%04X, should be 0x%04X", frame.modbus.nCrcFound,
                              frame.modbus.nCrcExpected);
                return std::string(hex);
            }() + "|1";
        else
            strRest = std::to_string(frame.bytes.size()) + "|1||0";
        EXPECT_EQ(lines[i], strPort + time + "|" + strRest) << "packet " << i + 1;
    }
    EXPECT_EQ(stream.GetFrame(3).modbus.eCrc, EModbusCrc::Bad);
}

} // namespace
