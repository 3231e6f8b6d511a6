#include "settings/SettingsPath.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SettingsPath, FileNameUpperCasedExeBecomesIni) {
    struct Case {
        const char* exe;
        const char* ini;
    };
    const Case cases[] = {
        {"/work/main/build/bin/vomar", "/work/main/build/bin/VOMAR.INI"},
        {"build/bin/vomar", "build/bin/VOMAR.INI"},
        {"/opt/Tools/Mon.exe", "/opt/Tools/MON.INI"},
        {"/opt/a.exe.d/mon.Exe", "/opt/a.exe.d/MON.INI"}, // the directory stays as it is
        {"/x/mon.exe.exe", "/x/MON.INI.INI"},
        {"/x/mon.exec", "/x/MON.INIC"},
        {"/x/vomar-1.0", "/x/VOMAR-1.0.INI"},
        {"/x/m\xC3\xBCller", "/x/M\xC3\xBCLLER.INI"}, // UTF-8 bytes untouched
        {"vomar", "VOMAR.INI"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsPathForExecutable(c.exe), c.ini) << c.exe;
}

TEST(SettingsPath, DefaultLiesBesideTheRunningExecutable) {
    const std::string exe = ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(std::filesystem::equivalent(exe, "/proc/self/exe"));
    const std::filesystem::path ini = DefaultSettingsPath();
    EXPECT_EQ(ini.parent_path(), std::filesystem::path(exe).parent_path());
    EXPECT_EQ(ini.filename(), "TEST_SETTINGS.INI");
}
