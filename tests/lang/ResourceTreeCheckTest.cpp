// The check of a resource file's tree, on the real modules as rcc built them:
// each kind of damage is found, and whatever the check lets through, Qt can
// read whole without leaving the file.
#include "platform/ResourceTreeCheck.h"
#include "ModuleBytes.h"

#include <QDirIterator>
#include <QFile>
#include <QResource>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Puts real module bytes, whole or damaged, through CheckResourceTree and compares its verdict
// with what Qt can do with them. The bytes come from CModuleBytes, so the checksum line is already
// gone and only the resource format is judged. Known damage must be refused with a fitting reason,
// while single-bit faults that pass the check are read through Qt. Each of those reads registers
// under the same fixed root in Qt's process-wide tree, so it must unregister before the next one
// starts.
bool Check(const std::vector<uint8_t>& bytes, std::string& strReason) {
    return CheckResourceTree(bytes.data(), bytes.size(), strReason);
}

// Registers the bytes with Qt and reads every folder and file of them, from
// a buffer of exactly their size so that a read beyond is caught. The number
// of files read.
int ReadEverythingThroughQt(const std::vector<uint8_t>& bytes) {
    // Qt does not copy registered data but reads it in place, so this buffer must live until it is
    // unregistered. A vector could have spare capacity behind its end that would hide a read
    // beyond.
    auto pCopy = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), pCopy.get());
    const QString strRoot = QStringLiteral("/tree-check");
    // A refused registration is no failure here but gives 0, so a caller that needs the files must
    // check the count.
    if (!QResource::registerResource(pCopy.get(), strRoot))
        return 0;
    int nFiles = 0;
    // Hidden and System are named so that no entry is left out by the filter; Subdirectories makes
    // the walk go down into every folder.
    QDirIterator it(":" + strRoot, QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) {
            // The content is dropped: what counts is that Qt has to fetch the whole data block,
            // unpacking it if it is compressed.
            file.readAll();
            ++nFiles;
        }
    }
    // Needs the same pointer and root as the registration, and must come before pCopy is freed on
    // return.
    QResource::unregisterResource(pCopy.get(), strRoot);
    return nFiles;
}

TEST(ResourceTreeCheckTest, RealModulesPassAndReadWhole) {
    for (const std::string& strPath :
         {BinDir() + "/Deutsch.DLL", BinDir() + "/English.DLL", Fixture("Zlib")}) {
        const CModuleBytes module(strPath);
        std::string strReason;
        EXPECT_TRUE(Check(module.m_body, strReason)) << strPath << ": " << strReason;
        // The lower bound keeps a refused registration or an empty tree, which both give 0, from
        // passing.
        EXPECT_GE(ReadEverythingThroughQt(module.m_body), 4) << strPath;
    }
}

TEST(ResourceTreeCheckTest, FindsEachKindOfDamage) {
    const CModuleBytes german(BinDir() + "/Deutsch.DLL");
    const CModuleBytes zlib(Fixture("Zlib"));
    ASSERT_EQ(german.m_nVersion, 3u);
    // Node numbers are taken from the intact file and used on its copies. A name record is a
    // 2-byte length, a 4-byte hash and 2 bytes a character, so offset 7 is the low byte of the
    // first one: flipping its lowest bit turns "strings.txt" into "rtrings.txt" under the old
    // hash.
    const uint64_t nStrings = german.FindNode("strings.txt");
    const uint64_t nMenu = german.FindNode("menu.xml");
    const uint64_t nDialogs = german.FindNode("dialogs");
    const uint64_t nIcons = german.FindNode("icons");
    const uint64_t nZstd = german.FindCompressed(4);
    // In a zlib block the length field is followed by the 4-byte unpacked size and then the
    // stream, so the cases below find that size at DataAt + 4.
    const uint64_t nZlib = zlib.FindCompressed(1);
    // 0 means not found but is also the root's number, so the cases would damage the wrong node.
    ASSERT_NE(nZstd, 0u);
    ASSERT_NE(nZlib, 0u);

    using Damage = std::function<void(CModuleBytes&)>;
    // The originals are held by reference and shared by the cases; each damage gets its own copy
    // in the loop. pReason is a part of the expected reason, enough to show that the intended
    // check refused the file.
    const struct {
        const char* pWhat;
        const CModuleBytes& original;
        Damage damage;
        const char* pReason;
    } cases[] = {
        {"cut inside the tree", german,
         [](CModuleBytes& m) { m.m_body.resize(m.m_llTree + 3 * 22); }, "outside the tree"},
        {"cut before the tree", german, [](CModuleBytes& m) { m.m_body.resize(m.m_llTree); },
         "section offset"},
        {"unknown version", german, [](CModuleBytes& m) { m.Put32(4, 4); }, "format version 4"},
        {"unknown compression", german, [](CModuleBytes& m) { m.Put32(20, 0x10); },
         "unknown compression"},
        {"root as a file", german, [](CModuleBytes& m) { m.Put16(m.NodeAt(0) + 4, 0); },
         "root is not a folder"},
        {"child count beyond the tree", german,
         [](CModuleBytes& m) { m.Put32(m.NodeAt(0) + 6, 0xFFFFFFFF); }, "outside the tree"},
        {"child pointing back to the root", german,
         [&](CModuleBytes& m) { m.Put32(m.NodeAt(nDialogs) + 10, 0); }, "outside the tree"},
        {"children shared by two folders", german,
         [&](CModuleBytes& m) {
             // The dialogs folder now claims one child, the first one of the icons folder. That
             // node lies inside the tree, so only reaching it from two parents gives the damage
             // away.
             m.Put32(m.NodeAt(nDialogs) + 6, 1);
             m.Put32(m.NodeAt(nDialogs) + 10, m.Get32(m.NodeAt(nIcons) + 10));
         },
         "reached twice"},
        {"name offset beyond the file", german,
         [&](CModuleBytes& m) { m.Put32(m.NodeAt(nStrings), 0xFFFFFFF0); }, "name outside"},
        {"name length beyond the file", german,
         [&](CModuleBytes& m) { m.Put16(m.NameAt(nStrings), 0xFFFF); }, "name running past"},
        {"name changed", german, [&](CModuleBytes& m) { m.m_body[m.NameAt(nStrings) + 7] ^= 1; },
         "does not match its hash"},
        {"siblings swapped", german,
         [&](CModuleBytes& m) {
             // Whole 22-byte nodes change places, so each name still matches its hash and only the
             // order of the siblings is wrong.
             std::swap_ranges(m.m_body.begin() + m.NodeAt(nStrings),
                              m.m_body.begin() + m.NodeAt(nStrings) + 22,
                              m.m_body.begin() + m.NodeAt(nMenu));
         },
         "out of order"},
        {"file with folder flags", german,
         [&](CModuleBytes& m) { m.Put16(m.NodeAt(nStrings) + 4, 3); }, "folder with flags"},
        {"unknown file flags", german, [&](CModuleBytes& m) { m.Put16(m.NodeAt(nStrings) + 4, 8); },
         "unknown flags"},
        {"data offset beyond the file", german,
         [&](CModuleBytes& m) { m.Put32(m.NodeAt(nStrings) + 10, 0xFFFFFF00); }, "data outside"},
        {"data length beyond the file", german,
         [&](CModuleBytes& m) { m.Put32(m.DataAt(nStrings), 0x7FFFFFFF); }, "data running past"},
        {"zstd frame of unknown size", german,
         [&](CModuleBytes& m) { m.m_body[m.DataAt(nZstd) + 8] = 0; }, "unknown size"},
        {"zstd frame of a huge size", german,
         [&](CModuleBytes& m) {
             // The block's 4-byte length and the 4-byte zstd magic come first, so offset 8 is the
             // frame header descriptor. Its top two bits choose the 8-byte size, and the next one
             // drops the window byte, so the size starts at offset 9. A descriptor of 0, as in the
             // case before, states no size.
             m.m_body[m.DataAt(nZstd) + 8] = 0xE0; // an 8-byte content size follows
             // Together with the next line this fills all eight size bytes with 0xFF, a claim of
             // 2^64 - 1 bytes.
             m.Put32(m.DataAt(nZstd) + 9, ~0u);
             m.Put32(m.DataAt(nZstd) + 13, ~0u);
         },
         "too large"},
        {"not a zstd frame", german, [&](CModuleBytes& m) { m.m_body[m.DataAt(nZstd) + 4] ^= 1; },
         "no zstd frame"},
        {"zlib size of 4 GiB", zlib, [&](CModuleBytes& m) { m.Put32(m.DataAt(nZlib) + 4, ~0u); },
         "too large"},
        {"zlib size one more", zlib,
         [&](CModuleBytes& m) { m.Put32(m.DataAt(nZlib) + 4, m.Get32(m.DataAt(nZlib) + 4) + 1); },
         "does not inflate"},
        {"zlib stream changed", zlib, [&](CModuleBytes& m) { m.m_body[m.DataAt(nZlib) + 40] ^= 4; },
         "does not inflate"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that damages do not add up and hide one another.
        CModuleBytes damaged = c.original;
        c.damage(damaged);
        std::string strReason;
        EXPECT_FALSE(Check(damaged.m_body, strReason)) << c.pWhat;
        EXPECT_NE(strReason.find(c.pReason), std::string::npos) << c.pWhat << ": " << strReason;
    }
}

// Every single-bit fault of the header, the names and the tree: the check
// either refuses the file or Qt reads it whole within its bytes (a sanitizer
// build reports any read beyond).
TEST(ResourceTreeCheckTest, NoBitFlipOfTheStructureLeadsQtOutside) {
    const CModuleBytes module(BinDir() + "/English.DLL");
    // The second loop below starts at the names and runs to the end of the file; it covers the
    // tree only if the tree lies behind them.
    ASSERT_LT(module.m_llNames, module.m_llTree);
    std::vector<uint64_t> positions;
    for (uint64_t i = 0; i < 24; ++i)
        positions.push_back(i);
    // Leaves out what lies between the header and the names, so faults there are not tried.
    for (uint64_t i = module.m_llNames; i < module.m_body.size(); ++i)
        positions.push_back(i);
    // Keeps a check that lets everything through from passing: 1200 positions would give 9600
    // flips, of which more than 3200 must be refused.
    int nRefused = 0;
    for (const uint64_t nAt : positions) {
        for (int nBit = 0; nBit < 8; ++nBit) {
            // Starts from the intact bytes again, so each try has exactly one wrong bit.
            std::vector<uint8_t> bytes = module.m_body;
            bytes[nAt] ^= uint8_t(1u << nBit);
            std::string strReason;
            if (!Check(bytes, strReason)) {
                ++nRefused;
                EXPECT_FALSE(strReason.empty());
                continue;
            }
            // The count is not looked at, since a fault that passes may still change what Qt
            // finds; the read only has to stay inside the buffer.
            ReadEverythingThroughQt(bytes);
        }
    }
    // Times, locales and unused flag bits may change unnoticed; offsets,
    // lengths, names and counts may not.
    EXPECT_GT(nRefused, int(positions.size() * 8 / 3));
}

} // namespace
