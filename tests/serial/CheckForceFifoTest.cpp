/*
 * Checks the warning about serial ports whose driver holds received bytes back. A fake sysfs tree
 * supplies the latency timer or trigger level, and the check gets its root as an argument instead
 * of the real /sys. ReadForceFifo judges one device, and CheckForceFifo goes through two ports and
 * reports through a callback. Unreadable ports are reported first, then one warning names the
 * ports concerned together.
 */
#include "serial/CheckForceFifo.h"
#include "res/ResourceIds.h"
#include "tests/serial/DeviceMapFixture.h"

#include <filesystem>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// A sysfs tree of the test's own with the entries the check reads.
class CFakeSysfs {
  public:
    explicit CFakeSysfs(const std::string& dir) : m_root(dir + "/sys") {}
    // Each block of a test builds its tree at the same place, so it has to be gone before the next
    // block starts. A tree that was never filled is no error for remove_all.
    ~CFakeSysfs() { fs::remove_all(m_root); }
    void Set(const std::string& tty, const std::string& entry, const std::string& text) {
        const fs::path file = m_root / "class/tty" / tty / entry;
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the check reads it.
        std::ofstream(file) << text;
    }
    std::string Root() const { return m_root.string(); }

  private:
    fs::path m_root;
};

// The last part of a device path is the directory name under class/tty, so an entry set under it
// is found for that device.
std::string Name(const std::string& path) {
    return fs::path(path).filename().string();
}

} // namespace

using CheckForceFifoTest = DeviceMapFixture;

TEST_F(CheckForceFifoTest, ReadsLatencyTimerAndTriggerLevel) {
    CFakeSysfs sysfs(m_strDir);
    // An ordinary empty file stands in for the device; its name has to match the one given to Set
    // below.
    const std::string dev = m_strDir + "/ttyUSB9";
    std::ofstream(dev) << "";
    // 1 means that bytes are held back, 0 that they are not: a setting of 1 passes each byte on at
    // once, and 14 or 16 does not. Text that is no number, or no text at all, gives -2, unlike the
    // -1 for an entry that does not exist.
    const struct {
        const char* entry;
        const char* text;
        int expected;
    } cases[] = {
        {"device/latency_timer", "16\n", 1}, {"device/latency_timer", "1\n", 0},
        {"rx_trig_bytes", "14\n", 1},        {"rx_trig_bytes", "1\n", 0},
        {"rx_trig_bytes", "many\n", -2},     {"device/latency_timer", "", -2},
    };
    for (const auto& c : cases) {
        // The case's index names a directory of its own. This needs c to be a reference into the
        // array; a copy would have an unrelated address.
        CFakeSysfs one(m_strDir + "/" + std::to_string(&c - cases));
        fs::create_directories(m_strDir + "/" + std::to_string(&c - cases));
        one.Set("ttyUSB9", c.entry, c.text);
        EXPECT_EQ(ReadForceFifo(dev, one.Root()), c.expected) << c.entry << " " << c.text;
        fs::remove_all(m_strDir + "/" + std::to_string(&c - cases));
    }
    EXPECT_EQ(ReadForceFifo(dev, sysfs.Root()), -1) << "no entry: skipped";
    fs::remove(dev);
}

// Each message with the ports it is about; a port given as 0 (one that did
// not open) is never looked at.
TEST_F(CheckForceFifoTest, MessagesPerPortAndOneWarning) {
    std::vector<int> shown;
    std::vector<std::vector<int>> about;
    std::vector<std::string> settings; // "interface port entry=value" of each port named
    // shown and about grow together, so about[i] holds the ports of message shown[i]. settings
    // runs on over all messages, in the order the ports were named.
    auto show = [&](int id, const std::vector<CForceFifoPort>& ports) {
        shown.push_back(id);
        about.emplace_back();
        for (const CForceFifoPort& port : ports) {
            about.back().push_back(port.nPort);
            settings.push_back(std::to_string(port.nInterface) + " " + std::to_string(port.nPort) +
                               " " + port.strEntry + "=" + std::to_string(port.nValue));
        }
    };
    {
        CFakeSysfs sysfs(m_strDir);
        CheckForceFifo(3, 12, show, sysfs.Root());
        EXPECT_EQ(shown, std::vector<int>{}) << "pseudo-terminals have no such setting";
    }
    {
        CFakeSysfs sysfs(m_strDir);
        sysfs.Set(Name(Pty(3).SlavePath()), "device/latency_timer", "16");
        sysfs.Set(Name(Pty(12).SlavePath()), "rx_trig_bytes", "8");
        shown.clear();
        about.clear();
        settings.clear();
        CheckForceFifo(3, 12, show, sysfs.Root());
        EXPECT_EQ(shown, std::vector<int>{IDS_FIFO_WARNING});
        EXPECT_EQ(about, (std::vector<std::vector<int>>{{3, 12}}));
        // Each port with its interface and the setting that holds bytes back.
        const std::string strTty = sysfs.Root() + "/class/tty/";
        EXPECT_EQ(settings,
                  (std::vector<std::string>{
                      "1 3 " + strTty + Name(Pty(3).SlavePath()) + "/device/latency_timer=16",
                      "2 12 " + strTty + Name(Pty(12).SlavePath()) + "/rx_trig_bytes=8"}));
        // Both entries are still set, so a port given as 0 would turn up in the warning if it were
        // looked at.
        const std::tuple<int, int, int> oneOpen[] = {{0, 12, 12}, {3, 0, 3}};
        for (const auto& [nFirst, nSecond, nForced] : oneOpen) {
            shown.clear();
            about.clear();
            CheckForceFifo(nFirst, nSecond, show, sysfs.Root());
            EXPECT_EQ(shown, std::vector<int>{IDS_FIFO_WARNING});
            EXPECT_EQ(about, (std::vector<std::vector<int>>{{nForced}}));
        }
        shown.clear();
        CheckForceFifo(0, 0, show, sysfs.Root());
        EXPECT_EQ(shown, std::vector<int>{}) << "no port open, nothing to warn about";
    }
    {
        CFakeSysfs sysfs(m_strDir);
        // One port fails and the other warns, which shows that a failed reading does not stop the
        // check of the second port.
        sysfs.Set(Name(Pty(3).SlavePath()), "device/latency_timer", "junk");
        sysfs.Set(Name(Pty(12).SlavePath()), "rx_trig_bytes", "4");
        shown.clear();
        about.clear();
        settings.clear();
        CheckForceFifo(3, 12, show, sysfs.Root());
        EXPECT_EQ(shown, (std::vector<int>{IDS_FIFO_READ_FAILED, IDS_FIFO_WARNING}));
        EXPECT_EQ(about, (std::vector<std::vector<int>>{{3}, {12}}));
        ASSERT_EQ(settings.size(), 2u);
        EXPECT_EQ(settings[0].substr(0, 4), "1 3 ");
        // The 24 characters are the length of the expected ending; the path before it depends on
        // the test's directory.
        EXPECT_EQ(settings[0].substr(settings[0].size() - 24), "/device/latency_timer=-1")
            << "what could not be read has no value";
    }
    {
        CFakeSysfs sysfs(m_strDir);
        // Port 3 has the harmless value 1 and port 12 has no entry; neither is worth a message.
        sysfs.Set(Name(Pty(3).SlavePath()), "device/latency_timer", "1");
        shown.clear();
        CheckForceFifo(3, 12, show, sysfs.Root());
        EXPECT_EQ(shown, std::vector<int>{});
    }
}
