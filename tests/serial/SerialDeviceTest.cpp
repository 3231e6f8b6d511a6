/*
 * Drives the serial device through a pseudo-terminal, with the test writing on the master side.
 * Received data takes two steps: Wait reports that something is due, and Fill moves it into the
 * device's own queue, where Queued and ReadBytes find it. Further tests cover failed opens,
 * cancelling and hang-up, and the lookup that turns a port number into a device path.
 */
#include "platform/CSerialDevice.h"
#include "platform/CSerialDeviceMap.h"
#include "tests/serial/PtyPair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Empties the queue byte by byte and stops at the first call that gives none.
std::string TakeAll(CSerialDevice& dev) {
    std::string got;
    uint8_t b = 0;
    while (dev.ReadBytes(&b, 1) == 1) {
        got.push_back(static_cast<char>(b));
    }
    return got;
}

} // namespace

TEST(SerialDevice, ReadsMarkedStreamIntoItsQueueInOneRead) {
    CPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.SlavePath())) << dev.GetLastError();
    ASSERT_TRUE(dev.SetLineParams(SerialLineParams{115200, 'N', 8, 1}));
    // Raw mode: CR, ^C and DEL pass as they are; FF arrives once.
    const std::string sent = std::string("a\r\x03\x7f\xff", 5) + "z";
    ASSERT_TRUE(pty.Write(sent));
    ASSERT_EQ(dev.Wait(2000), CSerialDevice::EWait::Ready);
    ASSERT_TRUE(dev.Fill());
    EXPECT_EQ(dev.Queued(), sent.size());
    EXPECT_EQ(dev.TakeErrors(), 0u);
    EXPECT_EQ(TakeAll(dev), sent);
    EXPECT_EQ(dev.Queued(), 0u);
    // Nothing more: a fill reads nothing and a wait times out.
    EXPECT_TRUE(dev.Fill());
    EXPECT_EQ(dev.Wait(10), CSerialDevice::EWait::Timeout);
}

TEST(SerialDevice, SetsAnyBaudRateAndAcceptsModemRequestsOnPty) {
    CPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.SlavePath()));
    ASSERT_TRUE(dev.SetLineParams(SerialLineParams{14400, 'N', 8, 1}));
    SerialLineParams now;
    ASSERT_TRUE(dev.GetLineParams(now));
    EXPECT_EQ(now.nBaud, 14400u);
    // A pseudo-terminal has no modem lines and no break; these succeed.
    EXPECT_TRUE(dev.SetModemLines(TIOCM_DTR, true));
    EXPECT_TRUE(dev.SetModemLines(TIOCM_RTS, false));
    EXPECT_TRUE(dev.SetBreak(false));
    ASSERT_TRUE(pty.Write("xyz"));
    ASSERT_EQ(dev.Wait(2000), CSerialDevice::EWait::Ready);
    // No Fill has run yet, so the three bytes are still with the driver. The Fill below shows that
    // the purge reached them there.
    EXPECT_TRUE(dev.Purge(true, true));
    EXPECT_EQ(dev.Queued(), 0u);
    EXPECT_TRUE(dev.Fill());
    EXPECT_EQ(dev.Queued(), 0u);
}

TEST(SerialDevice, OpenFailuresKeepTheSystemError) {
    CPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialDevice first;
    ASSERT_TRUE(first.Open(pty.SlavePath()));
    CSerialDevice second;
    EXPECT_FALSE(second.Open(pty.SlavePath()));
    // The first device holds the terminal exclusively until it is closed.
    EXPECT_EQ(second.GetLastError(), EBUSY);
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_TRUE(second.Open(pty.SlavePath())) << "closing frees the device";

    CSerialDevice missing;
    EXPECT_FALSE(missing.Open("/dev/vomar-no-such-device"));
    EXPECT_EQ(missing.GetLastError(), ENOENT);
    CSerialDevice notTty;
    // This path exists and can be opened, but it is no terminal, so the open must fail and leave
    // the device closed. The later Fill therefore ends with EBADF.
    EXPECT_FALSE(notTty.Open("/dev/null"));
    EXPECT_EQ(notTty.GetLastError(), ENOTTY);
    EXPECT_EQ(notTty.Wait(0), CSerialDevice::EWait::Failed);
    EXPECT_FALSE(notTty.Fill());
    EXPECT_EQ(notTty.GetLastError(), EBADF);
}

TEST(SerialDevice, CancelWakesTheWaitAndHangUpIsAnError) {
    CPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.SlavePath()));
    ASSERT_TRUE(dev.Cancel());
    // A cancel made before the wait is kept and ends the next wait, so a wake-up cannot be lost
    // between the two calls.
    EXPECT_EQ(dev.Wait(-1), CSerialDevice::EWait::Cancelled);
    EXPECT_EQ(dev.Wait(0), CSerialDevice::EWait::Timeout) << "the wake-up is used up";
    pty.CloseMaster();
    // A hang-up counts as ready; only the Fill that follows tells it apart from data, by failing
    // with EIO.
    EXPECT_EQ(dev.Wait(2000), CSerialDevice::EWait::Ready);
    EXPECT_FALSE(dev.Fill());
    EXPECT_EQ(dev.GetLastError(), EIO);
    EXPECT_TRUE(dev.IsHungUp());
}

TEST(SerialDeviceMap, NamesDevicesFromSectionGeraete) {
    char dir[] = "/tmp/vomar-devmap-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string ini = std::string(dir) + "/VOMAR.INI";
    {
        std::ofstream f(ini);
        // The same key in another section must be passed over, while letter case and blanks around
        // key and value must not matter.
        f << "[Schnittstelle]\nCOM1=/dev/wrong\n[geraete]\n com1 = /dev/ttyUSB0 "
             "\nCOM12=/dev/pts/7\n";
    }
    EXPECT_EQ(LookupSerialDevice(1, ini), "/dev/ttyUSB0");
    EXPECT_EQ(LookupSerialDevice(12, ini), "/dev/pts/7");
    // A port without an entry falls back to ttyS with the number less one, so 2 gives ttyS1.
    EXPECT_EQ(LookupSerialDevice(2, ini), "/dev/ttyS1");
    EXPECT_EQ(LookupSerialDevice(3, ""), "/dev/ttyS2");
    EXPECT_EQ(LookupSerialDevice(3, std::string(dir) + "/missing.ini"), "/dev/ttyS2");
    // Port 0 has no such fallback and gives an empty path.
    EXPECT_EQ(LookupSerialDevice(0, ini), "");
    SetSerialDeviceMapFile(ini);
    EXPECT_EQ(GetSerialDevicePath(12), "/dev/pts/7");
    // The map file is shared state, so it is cleared before the file is deleted.
    SetSerialDeviceMapFile("");
    EXPECT_EQ(GetSerialDevicePath(12), "/dev/ttyS11");
    std::remove(ini.c_str());
    ::rmdir(dir);
}
