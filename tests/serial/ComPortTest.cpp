#include "serial/ComPort.h"
#include "records/ValueCodes.h"
#include "tests/serial/DeviceMapFixture.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace {

SerialLineParams LineOf(CPtyPair& pty) {
    // The settings belong to the terminal, so any descriptor on it shows
    // what the port set.
    const int fd = ::open(pty.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios2 tio{};
    ::ioctl(fd, TCGETS2, &tio);
    ::close(fd);
    return LineParamsFromTermios(tio);
}

// Everything one wake-up brings, one item per Read as the reader takes it.
std::vector<int> Drain(ComPort& port, std::vector<int>* queuedSeen = nullptr) {
    std::vector<int> got;
    for (;;) {
        int32_t word = 0;
        int queued = 0;
        const int n = port.Read(&word, 1, queued);
        if (n == 0) {
            break;
        }
        if (queuedSeen) {
            queuedSeen->push_back(queued);
        }
        got.push_back(word);
    }
    return got;
}

} // namespace

TEST(ComPortSpec, SplitsNameNumberAndDefinition) {
    const struct {
        const char* spec;
        const char* device;
        int port;
        const char* definition;
    } cases[] = {
        {"COM3:9600,E,7,2", "COM3:", 3, "baud=9600 parity=E data=7 stop=2"},
        {"COM12:1200,N,8,1", "\\\\.\\COM12", 12, "baud=1200 parity=N data=8 stop=1"},
        {"com2:14400,n,8,1", "COM2:", 2, "baud=14400 parity=n data=8 stop=1"},
        {"COM5", "COM5:", 5, "baud= parity= data= stop="},
        {"COM7:9600,N", "COM7:", 7, "baud=9600 parity=N data= stop="},
        {"COM1:9600,N,8,1,x", "COM1:", 1, "baud=9600 parity=N data=8 stop=1,x"},
        {"COM0:9600,N,8,1", "\\\\.\\COM0", 0, "baud=9600 parity=N data=8 stop=1"},
        {"PORT:9600,N,8,1", "\\\\.\\PORT", 0, "baud=9600 parity=N data=8 stop=1"},
        {"COMX1:9600,N,8,1", "\\\\.\\COMX1", 0, "baud=9600 parity=N data=8 stop=1"},
    };
    for (const auto& c : cases) {
        std::string device, definition;
        int port = -1;
        ComPort::SplitSpec(c.spec, device, port, definition);
        EXPECT_EQ(device, c.device) << c.spec;
        EXPECT_EQ(port, c.port) << c.spec;
        EXPECT_EQ(definition, c.definition) << c.spec;
    }
}

using ComPortTest = DeviceMapFixture;

TEST_F(ComPortTest, OpensAndSetsTheLineFromTheSpecText) {
    const struct {
        const char* spec;
        int port;
        uint32_t baud;
    } cases[] = {{"COM3:9600,E,7,2", 3, 9600},
                 {"COM12:1200,N,8,1", 12, 1200},
                 {"COM3:14400,N,8,1", 3, 14400},
                 {"COM3:12000000,O,8,2", 3, 12000000}};
    for (const auto& c : cases) {
        ComPort port;
        ASSERT_TRUE(port.Open(c.spec)) << c.spec << " " << port.GetLastError();
        EXPECT_TRUE(port.IsOpen());
        EXPECT_EQ(port.GetPort(), c.port);
        EXPECT_EQ(port.GetDevicePath(), Pty(c.port).SlavePath());
        // A pseudo-terminal keeps the baud rate; parity and data bits are
        // fixed at 8N by its driver, so only the rate can be checked here.
        EXPECT_EQ(LineOf(Pty(c.port)).nBaud, c.baud) << c.spec;
        EXPECT_TRUE(port.SetDTR(true));
        EXPECT_TRUE(port.SetRTS(false));
        EXPECT_TRUE(port.ClearBreak());
    }
}

TEST_F(ComPortTest, SettingsAreReadBackAndAPseudoTerminalTakesAnyFrame) {
    // A pseudo-terminal keeps rate and stop bits, and passes bytes unchanged
    // whatever data bits and parity say (its driver holds 8N): those opens
    // pass the read-back.
    ComPort port;
    ASSERT_TRUE(port.Open("COM3:250000,E,7,2")) << port.GetLastError();
    const SerialLineParams held = LineOf(Pty(3));
    EXPECT_EQ(held.nBaud, 250000u);
    EXPECT_EQ(held.nStopBits, 2);
    EXPECT_EQ(held.nDataBits, 8) << "what makes the exception needed";
    EXPECT_EQ(held.cParity, 'N');
}

TEST_F(ComPortTest, OpenFailuresLeaveThePortClosedWithTheirCode) {
    const struct {
        const char* spec;
        uint32_t error;
    } cases[] = {
        {"COM4:9600,N,8,1", ENOENT},   // mapped to a missing device
        {"COM0:9600,N,8,1", ENOENT},   // no port number
        {"LPT:9600,N,8,1", ENOENT},    // no digits
        {"COM3:fast,N,8,1", EINVAL},   // unreadable definition
        {"COM3:9600,N,9,1", EINVAL},   //
        {"COM3:9600,N,8,1.5", EINVAL}, // 1.5 stop bits do not exist here
        {"COM3", EINVAL},              // empty fields
    };
    for (const auto& c : cases) {
        ComPort port;
        EXPECT_FALSE(port.Open(c.spec)) << c.spec;
        EXPECT_EQ(port.GetLastError(), c.error) << c.spec;
        EXPECT_FALSE(port.IsOpen()) << c.spec;
    }
    // A port in use cannot be opened a second time.
    ComPort first, second;
    ASSERT_TRUE(first.Open("COM3:9600,N,8,1"));
    EXPECT_FALSE(second.Open("COM3:9600,N,8,1"));
    EXPECT_EQ(second.GetLastError(), static_cast<uint32_t>(EBUSY));
    // Opening an open port closes it first: its own device is free again.
    EXPECT_TRUE(first.Open("COM3:19200,N,8,1"));
    EXPECT_EQ(LineOf(Pty(3)).nBaud, 19200u);
    first.Close();
    EXPECT_TRUE(second.Open("COM3:9600,N,8,1"));
}

TEST_F(ComPortTest, ClosedPortFailsWithInvalidHandle) {
    ComPort port;
    int32_t word = 0;
    int queued = 7;
    uint32_t mask = ComPort::EV_RXCHAR;
    EXPECT_EQ(port.Read(&word, 1, queued), 0);
    EXPECT_EQ(port.GetLastError(), ComPort::ERROR_INVALID_HANDLE);
    EXPECT_EQ(port.WaitEvent(mask, 0), 0);
    EXPECT_FALSE(port.Purge(0x0F));
    EXPECT_FALSE(port.ClearBreak());
    EXPECT_FALSE(port.SetDTR(true));
    EXPECT_FALSE(port.SetRTS(true));
    EXPECT_FALSE(port.SetTimeouts(nullptr));
    EXPECT_FALSE(port.CancelWait());
    EXPECT_EQ(port.GetLastError(), ComPort::ERROR_INVALID_HANDLE);
    port.Close(); // closing a closed port is harmless
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ComPortTest, ReadsOneItemPerCallFromOneDriverRead) {
    ComPort port;
    ASSERT_TRUE(port.Open("COM3:115200,N,8,1"));
    int32_t word = 0;
    int queued = -1;
    EXPECT_EQ(port.Read(&word, 1, queued), 0) << "nothing queued";
    EXPECT_EQ(queued, 0);

    ASSERT_TRUE(Pty(3).Write(std::string("he\xffl\0", 5)));
    uint32_t mask = 0x1F9;
    ASSERT_EQ(port.WaitEvent(mask, 2000), 1);
    EXPECT_EQ(mask, ComPort::EV_RXCHAR);
    std::vector<int> queuedSeen;
    EXPECT_EQ(Drain(port, &queuedSeen), (std::vector<int>{'h', 'e', 0xFF, 'l', 0}));
    EXPECT_EQ(queuedSeen, (std::vector<int>{5, 4, 3, 2, 1}));
    mask = 0x1F9;
    EXPECT_EQ(port.WaitEvent(mask, 20), 0) << "times out on a silent line";
    EXPECT_EQ(port.GetErrors(), 0u);
    EXPECT_EQ(port.ErrorToCode(), 0);
}

TEST_F(ComPortTest, ReadItemsTakesWhatReadWouldTakeUnderOneLock) {
    // The same stream twice: once item by item through Read, once through
    // ReadItems in calls of nMax items. Words, the queue count of the last
    // step, the port's error word and queue status must agree.
    const std::string sent = std::string("he\xffl\0", 5) + std::string(300, 'x') + "end";
    ComPort port;
    ASSERT_TRUE(port.Open("COM3:115200,N,8,1"));
    ASSERT_TRUE(Pty(3).Write(sent));
    uint32_t mask = 0x1F9;
    ASSERT_EQ(port.WaitEvent(mask, 2000), 1);
    std::vector<int> queuedByRead;
    const std::vector<int> byRead = Drain(port, &queuedByRead);
    ASSERT_EQ(byRead.size(), sent.size()) << "one driver read takes it all";

    for (const int nMax : {1, 2, 7, 4096}) {
        ASSERT_TRUE(Pty(3).Write(sent));
        mask = 0x1F9;
        ASSERT_EQ(port.WaitEvent(mask, 2000), 1) << nMax;
        std::vector<int> byItems;
        std::vector<int32_t> words(static_cast<size_t>(nMax));
        for (;;) {
            int queued = -1;
            const int n = port.ReadItems(words.data(), nMax, queued);
            ASSERT_GE(n, 0);
            ASSERT_LE(n, nMax);
            byItems.insert(byItems.end(), words.begin(), words.begin() + n);
            EXPECT_EQ(port.GetComStat().cbInQue, static_cast<uint32_t>(queued));
            EXPECT_EQ(port.GetErrors(), 0u);
            if (n < nMax) {
                // Ended by the step that found nothing, as Drain ends.
                EXPECT_EQ(queued, 0) << nMax;
                break;
            }
            EXPECT_EQ(queued, queuedByRead[byItems.size() - 1]) << nMax << " after " << n;
        }
        EXPECT_EQ(byItems, byRead) << nMax;
    }

    int32_t word = 0;
    int queued = 0;
    port.Close();
    EXPECT_EQ(port.ReadItems(&word, 1, queued), 0) << "a closed port gives nothing";
    EXPECT_EQ(port.GetLastError(), ComPort::ERROR_INVALID_HANDLE);
}

TEST_F(ComPortTest, PurgeDropsWhatWasReceived) {
    ComPort port;
    ASSERT_TRUE(port.Open("COM3:9600,N,8,1"));
    ASSERT_TRUE(Pty(3).Write("abc"));
    uint32_t mask = 0x1F9;
    ASSERT_EQ(port.WaitEvent(mask, 2000), 1);
    port.ClearErrors();
    EXPECT_EQ(port.GetComStat().cbInQue, 3u);
    EXPECT_TRUE(port.Purge(ComPort::PURGE_RXCLEAR));
    EXPECT_EQ(Drain(port), std::vector<int>{});
}

TEST_F(ComPortTest, VanishedDeviceActsAsClosed) {
    ComPort port;
    ASSERT_TRUE(port.Open("COM12:9600,N,8,1"));
    Pty(12).CloseMaster();
    uint32_t mask = 0x1F9;
    EXPECT_EQ(port.WaitEvent(mask, 2000), 1);
    int32_t words[4] = {};
    int queued = -1;
    EXPECT_EQ(port.ReadItems(words, 4, queued), 0) << "the driver read due finds the device gone";
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(port.GetLastError(), static_cast<uint32_t>(EIO));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(Drain(port), std::vector<int>{});
    EXPECT_EQ(port.WaitEvent(mask, 2000), 0);
    EXPECT_EQ(port.GetLastError(), ComPort::ERROR_INVALID_HANDLE);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

using ComPortCodes = DeviceMapFixture;

TEST_F(ComPortCodes, DecodedLineEventsGiveTheirValueCodes) {
    // Through a real port on a pseudo-terminal: marks in the stream as the
    // terminal layer writes them (with PARMRK taken off the line here, the
    // master's bytes arrive unchanged, marks included) and a full receive
    // queue. A pseudo-terminal has no error counters, so every mark is a
    // damaged character: framing.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<int> items; // bytes, and value codes where Read gives -1
    } streams[] = {
        {"damaged character",
         std::string("A\xFF\x00\x42"
                     "C",
                     5),
         {'A', VALUE_FRAMING, 'C'}},
        {"break mark without counters",
         std::string("\xFF\x00\x00"
                     "D",
                     4),
         {VALUE_FRAMING, 'D'}},
        {"received FF",
         std::string("\xFF\xFF"
                     "E",
                     3),
         {0xFF, 'E'}},
    };
    for (const auto& c : streams) {
        ComPort port;
        ASSERT_TRUE(port.Open("COM3:9600,N,8,1")) << c.name;
        termios2 tio{};
        ASSERT_EQ(::ioctl(Pty(3).SlaveKeep(), TCGETS2, &tio), 0);
        tio.c_iflag &= ~static_cast<tcflag_t>(PARMRK);
        ASSERT_EQ(::ioctl(Pty(3).SlaveKeep(), TCSETS2, &tio), 0);
        ASSERT_TRUE(Pty(3).Write(c.bytes)) << c.name;
        uint32_t mask = 0x1F9;
        ASSERT_EQ(port.WaitEvent(mask, 2000), 1) << c.name;
        EXPECT_EQ(Drain(port), c.items) << c.name;
        port.Close();
    }
    {
        // A full receive queue: the wait and every read report
        // VALUE_RX_OVERFLOW.
        ComPort port;
        port.SetInQueueSize(64);
        ASSERT_TRUE(port.Open("COM3:9600,N,8,1"));
        ASSERT_TRUE(Pty(3).Write(std::string(64, 'x')));
        uint32_t mask = 0x1F9;
        ASSERT_EQ(port.WaitEvent(mask, 2000), 1);
        for (int k = 0; k < 2; ++k) {
            int32_t word = 0;
            int queued = 0;
            EXPECT_EQ(port.Read(&word, 1, queued), -1) << k;
            EXPECT_EQ(word, VALUE_RX_OVERFLOW) << k;
        }
        EXPECT_EQ(port.WaitEvent(mask, 0), VALUE_RX_OVERFLOW);
    }

    // What the decoder makes of the driver's marks and counters decides the
    // code the port hands on.
    const struct {
        const char* name;
        std::string bytes;
        SerialErrorCounts rise;
        int code;
    } cases[] = {
        {"break", std::string("\xFF\x00\x00", 3), {1, 0, 0, 0, 0}, VALUE_BREAK},
        {"framing", std::string("\xFF\x00\x41", 3), {0, 1, 0, 0, 0}, VALUE_FRAMING},
        {"parity", std::string("\xFF\x00\x41", 3), {0, 0, 1, 0, 0}, VALUE_PARITY},
        {"overrun", "", {0, 0, 0, 1, 0}, VALUE_OVERRUN},
        {"overflow", "", {0, 0, 0, 0, 3}, VALUE_RX_OVERFLOW},
        {"framing and parity at once",
         std::string("\xFF\x00\x41", 3),
         {0, 1, 1, 0, 0},
         VALUE_FRAMING},
        {"overrun and overflow at once", "", {0, 0, 0, 2, 1}, VALUE_OVERRUN},
    };
    for (const auto& c : cases) {
        CSerialDecoder decoder;
        std::vector<uint32_t> items;
        decoder.Decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &c.rise,
                       items);
        ASSERT_EQ(items.size(), 1u) << c.name;
        ASSERT_TRUE(CSerialDecoder::IsEvent(items[0])) << c.name;
        EXPECT_EQ(::ErrorToCode(CSerialDecoder::EventBits(items[0])), c.code) << c.name;
    }
}
