#include "platform/SerialDeviceList.h"
#include "platform/CSerialDeviceMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A /dev and /sys of our own: device nodes are plain files here, which is
// all the listing looks at.
class DeviceTree : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vomar-devtree-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_root = tmpl;
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Device(const std::string& strName) const {
        fs::create_directories(m_root / "dev");
        std::ofstream(m_root / "dev" / strName);
    }
    void Uart(const std::string& strName, const std::string& strType) const {
        Device(strName);
        fs::create_directories(m_root / "sys/class/tty" / strName);
        std::ofstream(m_root / "sys/class/tty" / strName / "type") << strType << "\n";
    }
    void ById(const std::string& strName, const std::string& strTarget) const {
        fs::create_directories(m_root / "dev/serial/by-id");
        fs::create_symlink("../../" + strTarget, m_root / "dev/serial/by-id" / strName);
    }
    std::string Path(const std::string& strRelative) const {
        return (m_root / strRelative).string();
    }

    fs::path m_root;
};

} // namespace

TEST_F(DeviceTree, StableNamesFirstThenAdaptersByNumberThenRealUarts) {
    Device("ttyUSB10");
    Device("ttyUSB2");
    Device("ttyACM0");
    Device("ttyUSBx"); // not a numbered device
    Device("tty1");
    Device("ttyS");
    Uart("ttyS0", "4");  // 16550A
    Uart("ttyS1", "0");  // PORT_UNKNOWN: no hardware behind it
    Uart("ttyS12", "1"); // 8250
    Device("ttyS3");     // no sysfs entry: nothing says there is a UART
    ById("usb-Prolific_PL2303-if00-port0", "ttyUSB2");
    ById("usb-FTDI_FT232R_A1-if00-port0", "ttyUSB10");
    const std::vector<std::string> expected = {
        Path("dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0"),
        Path("dev/serial/by-id/usb-Prolific_PL2303-if00-port0"),
        Path("dev/ttyUSB2"),
        Path("dev/ttyUSB10"),
        Path("dev/ttyACM0"),
        Path("dev/ttyS0"),
        Path("dev/ttyS12"),
    };
    EXPECT_EQ(ListSerialDevices(m_root.string()), expected);
}

TEST_F(DeviceTree, AMachineWithoutSerialDevicesOffersNone) {
    EXPECT_TRUE(ListSerialDevices(m_root.string()).empty());
    EXPECT_TRUE(ListSerialDevices(Path("missing")).empty());
}

// A start without a device map is the first start: no file, or a file whose
// section "Geraete" (letter case aside) names none of COM1 to COM4.
TEST(SerialDeviceMap, FileHasAMapOnceItNamesOneOfTheFirstFourPorts) {
    char dir[] = "/tmp/vomar-devmap-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string ini = std::string(dir) + "/VOMAR.INI";
    EXPECT_FALSE(HasSerialDeviceMap(ini)) << "no file";
    const struct {
        const char* pText;
        bool bMap;
    } cases[] = {
        {"[Allgemeine Einstellungen]\nSprache=English\n", false},
        {"[Geraete]\n", false},
        {"[Geraete]\nCOM5=/dev/ttyUSB0\n", false},
        {"[Andere]\nCOM1=/dev/ttyUSB0\n", false},
        {"[Geraete]\nCOM2=/dev/ttyUSB1\n", true},
        {"[geraete]\ncom4=\n", true},
    };
    for (const auto& c : cases) {
        std::ofstream(ini, std::ios::trunc) << c.pText;
        EXPECT_EQ(HasSerialDeviceMap(ini), c.bMap) << c.pText;
    }
    fs::remove_all(dir);
}

TEST(SerialDeviceMap, InstalledMapIsUsedForTheFirstFourPortsUntilTheFileIsSetAgain) {
    char dir[] = "/tmp/vomar-devmap-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string ini = std::string(dir) + "/VOMAR.INI";
    std::ofstream(ini) << "[Geraete]\nCOM1=/dev/ttyUSB0\nCOM2=/dev/ttyUSB1\nCOM5=/dev/ttyACM4\n";
    SetSerialDeviceMapFile(ini);
    CSerialDeviceMap map;
    map.Set(1, "/dev/ttyACM0");
    map.Set(0, "/dev/nothing");
    map.Set(5, "/dev/nothing");
    SetSerialDeviceMap(map);
    EXPECT_EQ(GetSerialDevicePath(1), "/dev/ttyACM0");
    // The map names no device for COM2: its default, whatever the file says.
    EXPECT_EQ(GetSerialDevicePath(2), "/dev/ttyS1");
    EXPECT_EQ(GetSerialDevicePath(5), "/dev/ttyACM4");
    EXPECT_EQ(GetSerialDevicePath(0), "");
    SetSerialDeviceMapFile(ini);
    EXPECT_EQ(GetSerialDevicePath(1), "/dev/ttyUSB0");
    SetSerialDeviceMapFile("");
    fs::remove_all(dir);
}
