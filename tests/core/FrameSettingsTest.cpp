/*
 * Writes small settings files, loads them through the real settings class and checks the frame
 * options derived from them: the gap that separates frames, in nanoseconds, and the protocol.
 * Missing or unusable entries must fall back to the automatic gap and to no protocol.
 */
#include "core/FrameSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Frame options of a settings file holding this text.
FrameOptions OptionsOfFile(const std::string& strText) {
    // mkstemp fills in the X characters in place, so this has to be a writable array.
    char tmpl[] = "/tmp/vomar-frame-settings-XXXXXX";
    const int fd = ::mkstemp(tmpl);
    EXPECT_GE(fd, 0);
    ::close(fd);
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before Load reads it.
    std::ofstream(tmpl, std::ios::binary) << strText;
    CSettings settings(tmpl);
    EXPECT_TRUE(settings.Load());
    std::filesystem::remove(tmpl);
    return FrameOptionsFromSettings(settings, 1'000'000'000);
}

} // namespace

TEST(FrameSettings, SectionRahmenSetsGapAndProtocolAndBrokenValuesGiveTheDefaults) {
    // With parity a character has 11 bits, and 3.5 characters at 9600 baud take 38.5 / 9600 s, or
    // 4'010'417 ns. A positive Pause is in microseconds: 5000 gives 5'000'000 ns and 0x10 gives
    // 16'000 ns.
    const std::string line9600E = "[SchnittstellenParameter]\nBaudRate=9600\nParitaet=E\n";
    struct SCase {
        std::string strText;
        int64_t llGapNs;
        EFrameProtocol eProtocol;
    } const cases[] = {
        // An older file without the section: automatic gap, no protocol.
        {line9600E, 4'010'417, EFrameProtocol::None},
        {"", 29'166'667, EFrameProtocol::None}, // 1200 8N1, the default line
        {line9600E + "[Rahmen]\nPause=5000\nProtokoll=Modbus RTU\n", 5'000'000,
         EFrameProtocol::ModbusRtu},
        {line9600E + "[Rahmen]\nPause=0\nProtokoll=Keines\n", 4'010'417, EFrameProtocol::None},
        {line9600E + "[rahmen]\npause=0x10\nprotokoll=MODBUS RTU\n", 16'000,
         EFrameProtocol::ModbusRtu},
        {line9600E + "[Rahmen]\nPause=-7\nProtokoll=Modbus ASCII\n", 4'010'417,
         EFrameProtocol::None},
        {line9600E + "[Rahmen]\nPause=abc\nProtokoll=\n", 4'010'417, EFrameProtocol::None},
        {line9600E + "[Rahmen]\nPause=\n", 4'010'417, EFrameProtocol::None},
        {"[SchnittstellenParameter]\nBaudRate=115200\n[Rahmen]\nPause=4294967295\n", 1'750'000,
         EFrameProtocol::None},
        {"[SchnittstellenParameter]\nBaudRate=-9600\n", 1'750'000, EFrameProtocol::None},
    };
    for (const SCase& c : cases) {
        const FrameOptions options = OptionsOfFile(c.strText);
        EXPECT_EQ(options.llGapNs, c.llGapNs) << c.strText;
        EXPECT_EQ(options.eProtocol, c.eProtocol) << c.strText;
        EXPECT_EQ(options.llFrequency, 1'000'000'000);
    }
}
