// Loading, rejecting and switching language modules.
#include "ModuleBytes.h"
#include "platform/CResourceModule.h"
#include "res/ResourceIds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Feeds CResourceModule missing, foreign, damaged and intact files and checks the error code, the
// error text and what can be read from it afterwards. Damaged files are made as byte vectors,
// written to a temporary directory and loaded from there by path. A file with a changed tree gets
// a new checksum line, so that the load gets as far as the tree. The tests share Qt's process-wide
// resource tree, so a root left registered by one test shows up in the counts of a later one.
void WriteBytes(const std::string& strPath, const std::vector<uint8_t>& bytes) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file, so a Load right after it sees all the bytes.
    std::ofstream(strPath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The bytes with the checksum line the build would give them.
std::vector<uint8_t> WithChecksum(std::vector<uint8_t> bytes) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
    // The digest covers the bytes before this line is added. The line is 21 characters, 64 hex
    // digits and a newline, which gives the 86 of kChecksumLine.
    const std::string strLine = "\nvomar-module-sha256 " + digest.toHex().toStdString() + "\n";
    bytes.insert(bytes.end(), strLine.begin(), strLine.end());
    return bytes;
}

// Counts at the top of Qt's resource tree, so the roots of all modules in the process are seen,
// not only those of the one under test.
int RegisteredModuleRoots() {
    return int(QDir(":/").entryList({"vomar-module-*"}, QDir::AllEntries).size());
}

TEST(ResourceModuleLoadTest, RejectsWhatIsNoModule) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strTmp = dir.path().toStdString();
    // The space after \x90 also ends the hex escape; a hex digit there would be taken into it.
    std::ofstream(strTmp + "/Garbage.DLL") << "MZ\x90 this is no resource file at all";
    std::ofstream(strTmp + "/Empty.DLL");
    QDir(dir.path()).mkdir("Folder.DLL");
    {
        // The head of a real module: the magic is right, the rest is missing.
        std::ifstream real(BinDir() + "/English.DLL", std::ios::binary);
        // These 24 bytes are fewer than the 86 of a checksum line, so the expected error is the
        // checksum, not the tree.
        char head[24] = {};
        real.read(head, sizeof head);
        std::ofstream(strTmp + "/Truncated.DLL", std::ios::binary).write(head, sizeof head);
    }

    // Opening a pipe for reading normally blocks until a writer comes, and none does here: a load
    // that did not refuse it would hang the test.
    ASSERT_EQ(::mkfifo((strTmp + "/Pipe.DLL").c_str(), 0600), 0);
    // A plain rcc file, without the checksum line of a module build.
    WriteBytes(strTmp + "/Plain.DLL", CModuleBytes(BinDir() + "/English.DLL").m_body);

    // strPath is both the argument of Load and the expected start of the error text; pReason need
    // only occur somewhere in it.
    const struct {
        std::string strPath;
        int nError;
        const char* pReason;
    } cases[] = {
        {strTmp + "/Missing.DLL", CResourceModule::ErrorFileMissing, "No such file or directory"},
        {"", CResourceModule::ErrorFileMissing, "No such file or directory"},
        {strTmp + "/Folder.DLL", CResourceModule::ErrorFileMissing, "Is a directory"},
        {strTmp + "/Pipe.DLL", CResourceModule::ErrorUnreadable, "not a regular file"},
        {strTmp + "/Garbage.DLL", CResourceModule::ErrorNotResourceFile, "not a resource file"},
        {strTmp + "/Empty.DLL", CResourceModule::ErrorNotResourceFile, "not a resource file"},
        {strTmp + "/Truncated.DLL", CResourceModule::ErrorDamaged, "checksum"},
        {strTmp + "/Plain.DLL", CResourceModule::ErrorDamaged, "checksum"},
        {Fixture("NoMarker"), CResourceModule::ErrorNoMarker, "no marker"},
        {Fixture("WrongMarker"), CResourceModule::ErrorNoMarker, "no marker"},
        {Fixture("BadTable"), CResourceModule::ErrorBadStringTable,
         "malformed string table (line 2)"},
    };
    for (const auto& c : cases) {
        CResourceModule module;
        EXPECT_FALSE(module.Load(c.strPath)) << c.strPath;
        EXPECT_EQ(module.GetLastError(), c.nError) << c.strPath;
        // rfind from position 0 can match only at the start, so this is a prefix test. For the
        // empty path the prefix is just ": ".
        EXPECT_EQ(module.GetErrorText().rfind(c.strPath + ": ", 0), 0u) << module.GetErrorText();
        EXPECT_NE(module.GetErrorText().find(c.pReason), std::string::npos)
            << module.GetErrorText();
        EXPECT_FALSE(module.IsLoaded());
        EXPECT_EQ(module.LoadString(IDR_MAINFRAME), "") << c.strPath;
        // The module is still alive here, so the failed load itself must have cleaned up, not the
        // destructor.
        EXPECT_EQ(RegisteredModuleRoots(), 0) << c.strPath << " left its resources registered";
    }
}

// A real module cut short or with one bit changed anywhere: refused with the
// file named, never followed.
TEST(ResourceModuleLoadTest, TruncatedOrBitFlippedModuleIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strCopy = dir.path().toStdString() + "/Deutsch.DLL";
    const std::vector<uint8_t> original = ReadBytes(BinDir() + "/Deutsch.DLL");
    // ReadBytes gives an empty vector for a file it cannot open; the lengths below would then lie
    // outside it or wrap around.
    ASSERT_GT(original.size(), 1000u);
    std::vector<std::vector<uint8_t>> copies;
    for (size_t nLength : {size_t(5), size_t(24), original.size() / 2,
                           original.size() - CModuleBytes::kChecksumLine, original.size() - 1})
        copies.emplace_back(original.begin(), original.begin() + std::ptrdiff_t(nLength));
    // About 600 positions spread over the whole file, each bit of a byte in turn.
    for (size_t nAt = 0; nAt < original.size(); nAt += 1 + nAt % 227) {
        copies.push_back(original);
        // Flipping one bit always changes the byte. The positions start 0, 1, 3, 7, 15, and the
        // bits flipped there are 0, 1, 3, 7, 7.
        copies.back()[nAt] ^= uint8_t(1u << (nAt % 8));
    }
    // One object takes all the loads, so a refusal must also leave it fit for the good load at the
    // end.
    CResourceModule module;
    for (const std::vector<uint8_t>& bytes : copies) {
        WriteBytes(strCopy, bytes);
        // The size printed identifies a cut copy; the flipped copies all print the original size.
        ASSERT_FALSE(module.Load(strCopy)) << bytes.size();
        // Both codes are right: a fault in the magic makes the file a foreign one, as with
        // Garbage.DLL above, while one behind it is damage, as with Truncated.DLL.
        EXPECT_TRUE(module.GetLastError() == CResourceModule::ErrorDamaged ||
                    module.GetLastError() == CResourceModule::ErrorNotResourceFile)
            << module.GetErrorText();
        EXPECT_EQ(module.GetErrorText().rfind(strCopy + ": ", 0), 0u) << module.GetErrorText();
        EXPECT_EQ(RegisteredModuleRoots(), 0);
    }
    // The counter-check: the same path and object accept the unchanged bytes, so the refusals came
    // from the faults.
    WriteBytes(strCopy, original);
    EXPECT_TRUE(module.Load(strCopy)) << module.GetErrorText();
}

// The checksum only proves the file is as built: a module built with a
// broken tree is refused all the same.
TEST(ResourceModuleLoadTest, BrokenTreeIsRefusedDespiteItsChecksum) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CModuleBytes module(BinDir() + "/Deutsch.DLL");
    // At 22 bytes a node, 65536 children would take 1441792 bytes, more than the file has after
    // its tree offset.
    module.Put32(module.NodeAt(0) + 6, 0x10000); // root's child count
    const std::string strPath = dir.path().toStdString() + "/Deutsch.DLL";
    // m_body has already lost its old checksum line, and the new one is computed after the change,
    // so it matches the broken tree.
    WriteBytes(strPath, WithChecksum(module.m_body));
    CResourceModule loader;
    EXPECT_FALSE(loader.Load(strPath));
    EXPECT_EQ(loader.GetLastError(), CResourceModule::ErrorDamaged);
    EXPECT_EQ(loader.GetErrorText(),
              strPath + ": damaged: tree entry 0 has children outside the tree");
}

// Every format version rcc writes, and zlib as well as zstd blocks.
TEST(ResourceModuleLoadTest, LoadsEachFormatAndCompression) {
    for (const char* pName : {"Version1", "Version2", "Minimal"}) {
        CResourceModule module;
        EXPECT_TRUE(module.Load(Fixture(pName))) << module.GetErrorText();
        EXPECT_EQ(module.LoadString(IDR_MAINFRAME), "Vomar") << pName;
    }
    CResourceModule zlib, zstd;
    ASSERT_TRUE(zlib.Load(Fixture("Zlib"))) << zlib.GetErrorText();
    ASSERT_TRUE(zstd.Load(BinDir() + "/Deutsch.DLL")) << zstd.GetErrorText();
    // Both modules are loaded at the same time and must list the same ids, although their blocks
    // are compressed differently.
    EXPECT_EQ(zlib.GetStringIds(), zstd.GetStringIds());
    EXPECT_EQ(zlib.LoadString(IDS_CHILD_CAPTION), "Aufzeichnung");
}

TEST(ResourceModuleLoadTest, ModuleWithOnlySomePartsLoads) {
    CResourceModule module;
    ASSERT_TRUE(module.Load(Fixture("Minimal")));
    EXPECT_EQ(module.GetLanguageName(), "Minimal");
    EXPECT_EQ(module.LoadString(IDR_MAINFRAME), "Vomar"); // CR LF line end dropped
    // The literal is split because the f of "fen" is a hex digit and would be read into the
    // escape. The text comes back with one byte for the umlaut, not as UTF-8.
    EXPECT_EQ(module.LoadString(IDS_FILE_OPEN_ERROR), "Kein Zugriff auf %1, bitte pr\xFC"
                                                      "fen");
    EXPECT_EQ(module.FormatWithNumber(IDS_FILE_OPEN_ERROR, 5), "Kein Zugriff auf 5, bitte pr\xFC"
                                                               "fen");
    // The old content must not survive a failed lookup, so the string starts out filled.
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
    // The second Load came without an Unload; a count of 2 would mean that the German root stayed
    // registered.
    EXPECT_EQ(RegisteredModuleRoots(), 1);

    // A failed load leaves no module at all, not the one before.
    EXPECT_FALSE(module.Load(BinDir() + "/Klingonisch.DLL"));
    EXPECT_EQ(module.LoadString(IDS_CHILD_CAPTION), "");
    EXPECT_EQ(RegisteredModuleRoots(), 0);

    // Two holders of the same file are independent of each other.
    CResourceModule first, second;
    ASSERT_TRUE(first.Load(BinDir() + "/Deutsch.DLL"));
    ASSERT_TRUE(second.Load(BinDir() + "/Deutsch.DLL"));
    // Unloading one holder must not take away the resources of the other, though both came from
    // the same path.
    first.Unload();
    EXPECT_EQ(second.LoadString(IDS_CHILD_CAPTION), "Aufzeichnung");
    std::vector<CMenuEntry> menu;
    EXPECT_TRUE(second.LoadMenu(IDR_MAINFRAME, menu));
}

} // namespace
