// Loading, rejecting and switching language modules.
#include "platform/CResourceModule.h"
#include "res/ResourceIds.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::string BinDir() {
    const char* pDir = std::getenv("VOMAR_BIN_DIR");
    return pDir ? pDir : "";
}

std::string Fixture(const std::string& strName) {
    return std::string(VOMAR_LANG_FIXTURES) + "/" + strName + ".DLL";
}

int RegisteredModuleRoots() {
    return int(QDir(":/").entryList({"vomar-module-*"}, QDir::AllEntries).size());
}

TEST(ResourceModuleLoadTest, RejectsWhatIsNoModule) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strTmp = dir.path().toStdString();
    std::ofstream(strTmp + "/Garbage.DLL") << "MZ\x90 this is no resource file at all";
    std::ofstream(strTmp + "/Empty.DLL");
    QDir(dir.path()).mkdir("Folder.DLL");
    {
        // The head of a real module: the magic is right, the rest is missing.
        std::ifstream real(BinDir() + "/English.DLL", std::ios::binary);
        char head[24] = {};
        real.read(head, sizeof head);
        std::ofstream(strTmp + "/Truncated.DLL", std::ios::binary).write(head, sizeof head);
    }

    const struct {
        std::string strPath;
        int nError;
    } cases[] = {
        {strTmp + "/Missing.DLL", CResourceModule::ErrorFileMissing},
        {"", CResourceModule::ErrorFileMissing},
        {strTmp + "/Folder.DLL", CResourceModule::ErrorFileMissing},
        {strTmp + "/Garbage.DLL", CResourceModule::ErrorNotResourceFile},
        {strTmp + "/Empty.DLL", CResourceModule::ErrorNotResourceFile},
        {strTmp + "/Truncated.DLL", CResourceModule::ErrorNotResourceFile},
        {Fixture("NoMarker"), CResourceModule::ErrorNoMarker},
        {Fixture("WrongMarker"), CResourceModule::ErrorNoMarker},
        {Fixture("BadTable"), CResourceModule::ErrorBadStringTable},
    };
    for (const auto& c : cases) {
        CResourceModule module;
        EXPECT_FALSE(module.Load(c.strPath)) << c.strPath;
        EXPECT_EQ(module.GetLastError(), c.nError) << c.strPath;
        EXPECT_FALSE(module.IsLoaded());
        EXPECT_EQ(module.LoadString(IDR_MAINFRAME), "") << c.strPath;
        EXPECT_EQ(RegisteredModuleRoots(), 0) << c.strPath << " left its resources registered";
    }
}

TEST(ResourceModuleLoadTest, ModuleWithOnlySomePartsLoads) {
    CResourceModule module;
    ASSERT_TRUE(module.Load(Fixture("Minimal")));
    EXPECT_EQ(module.GetLanguageName(), "Minimal");
    EXPECT_EQ(module.LoadString(IDR_MAINFRAME), "Vomar"); // CR LF line end dropped
    EXPECT_EQ(module.LoadString(IDS_FILE_OPEN_ERROR), "Kein Zugriff auf %1, bitte pr\xFC"
                                                      "fen");
    EXPECT_EQ(module.FormatWithNumber(IDS_FILE_OPEN_ERROR, 5), "Kein Zugriff auf 5, bitte pr\xFC"
                                                               "fen");
    std::string strText = "stale";
    EXPECT_FALSE(module.LoadString(IDS_CHILD_CAPTION, strText));
    EXPECT_EQ(strText, "");
    std::vector<CMenuEntry> menu;
    EXPECT_FALSE(module.LoadMenu(IDR_MAINFRAME, menu));
    std::string strForm;
    EXPECT_FALSE(module.LoadDialogTemplate(IDD_ABOUTBOX, strForm));
    EXPECT_TRUE(module.LoadIconImages().empty());
}

TEST(ResourceModuleLoadTest, LoadingAgainSwitchesAndReleasesTheOldModule) {
    CResourceModule module;
    ASSERT_TRUE(module.Load(BinDir() + "/Deutsch.DLL"));
    EXPECT_EQ(module.LoadString(IDS_CHILD_CAPTION), "Aufzeichnung");
    ASSERT_TRUE(module.Load(BinDir() + "/English.DLL"));
    EXPECT_EQ(module.LoadString(IDS_CHILD_CAPTION), "Capture");
    EXPECT_EQ(RegisteredModuleRoots(), 1);

    // A failed load leaves no module at all, not the one before.
    EXPECT_FALSE(module.Load(BinDir() + "/Klingonisch.DLL"));
    EXPECT_EQ(module.LoadString(IDS_CHILD_CAPTION), "");
    EXPECT_EQ(RegisteredModuleRoots(), 0);

    // Two holders of the same file are independent of each other.
    CResourceModule first, second;
    ASSERT_TRUE(first.Load(BinDir() + "/Deutsch.DLL"));
    ASSERT_TRUE(second.Load(BinDir() + "/Deutsch.DLL"));
    first.Unload();
    EXPECT_EQ(second.LoadString(IDS_CHILD_CAPTION), "Aufzeichnung");
    std::vector<CMenuEntry> menu;
    EXPECT_TRUE(second.LoadMenu(IDR_MAINFRAME, menu));
}

} // namespace
