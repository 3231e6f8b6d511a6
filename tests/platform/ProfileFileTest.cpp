/*
 * Tests an INI document in memory and on disk. The memory tests parse a text, look up or set keys
 * and compare values or the whole resulting text, so that a change to one key is seen to leave the
 * other lines alone. The disk tests go through Load, SetString and Save or through the one-call
 * helpers, then check file content, permissions and directory listing, since a failed save must
 * leave the old file and no leftovers. A loop over pseudo-random text ties parsing and writing
 * together: what SetString accepts must be found again after another parse.
 */
#include "platform/CProfileFile.h"
#include "tests/support/CSmallTmpfs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh directory, removed with its content afterwards, so DirEntries shows
// exactly what the test and the code under test left behind.
class ProfileFileFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/vomar-profile-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteAll(const std::string& path, const std::string& text) {
        // The stream is a temporary: it is closed at the end of this statement, so the text is in
        // the file before the next step opens it.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::vector<std::string> DirEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted for comparison. Sorting is by
        // byte, which puts "VOMAR.INI" before "real.ini".
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
};

CProfileFile Doc(std::string_view text) {
    CProfileFile doc;
    doc.Parse(text);
    return doc;
}

} // namespace

TEST(ProfileInt, NumberRuleOfThePlatform) {
    struct Case {
        const char* text;
        int expected;
    };
    // Reading stops at the first character that is no digit of the base: "12abc" gives 12, and
    // "0o8" has no octal digit and gives 0. Large numbers wrap to 32 bits instead of being
    // clamped: 4294967297 is 2^32 + 1 and gives 1, 2147483648 comes out as INT_MIN.
    const Case cases[] = {
        {"42", 42},
        {" \t42", 42},
        {"-7", -7},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"-", 0},
        {"--5", 0},
        {"- 5", 0},
        {"0x10", 16},
        {"0xff", 255},
        {"0xFF", 255},
        {"-0x10", -16},
        {"0X10", 0}, // only the lower-case prefix switches the base
        {"0x", 0},
        {"0o17", 15},
        {"0o8", 0},
        {"0b101", 5},
        {"0b2", 0},
        {"010", 10}, // a leading zero is not octal
        {"1e3", 1},
        {"2147483647", 2147483647},
        {"2147483648", INT_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"4294967297", 1},
        {"-2147483648", INT_MIN},
        {"99999999999", 1215752191}, // 99999999999 mod 2^32
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseProfileInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ProfileInt, MissingOrEmptyGivesDefaultNonNumberGivesZero) {
    const CProfileFile doc = Doc("[S]\n"
                                 "Blank=\n"
                                 "Spaces=   \n"
                                 "Quoted=\"\"\n"
                                 "Word=abc\n"
                                 "Num = 42 \n"
                                 "QuotedNum='17'\n"
                                 "Neg=-3\n");
    EXPECT_EQ(doc.GetInt("S", "Missing", 99), 99);
    // Num exists, but in another section, so the default still applies.
    EXPECT_EQ(doc.GetInt("Nope", "Num", 99), 99);
    EXPECT_EQ(doc.GetInt("S", "Blank", 99), 99);
    EXPECT_EQ(doc.GetInt("S", "Spaces", 99), 99);
    // A pair of quotes with nothing between them counts as empty, just like blanks, and gives the
    // default. Word below is not empty, so its text is converted and gives 0.
    EXPECT_EQ(doc.GetInt("S", "Quoted", 99), 99);
    EXPECT_EQ(doc.GetInt("S", "Word", 99), 0);
    EXPECT_EQ(doc.GetInt("S", "Num", 99), 42);
    EXPECT_EQ(doc.GetInt("S", "QuotedNum", 99), 17);
    EXPECT_EQ(doc.GetInt("s", "NEG", 99), -3);
}

TEST(ProfileString, LookupRules) {
    std::string text = "Loose=before any section\n"
                       "  [ Allgemeine Einstellungen ]  \n"
                       "; Sprache=Kommentar\n"
                       "  Sprache   =   English  \n"
                       "sprache=second key of the name\n"
                       "Quoted=\" padded \"\n"
                       "Single='x'\n"
                       "Unbalanced=\"x\n"
                       "Lonely=\"\n"
                       "Eq=a=b\n"
                       "Nul=ab";
    // The NUL is added on its own because appending a literal stops at its first NUL. The value of
    // Nul is then "ab", NUL, "cd", and the lookup below expects it to end at the NUL.
    text += '\0';
    text += "cd\n"
            "NoEquals\n"
            "[\xC4nderung]\n"
            "Key=umlaut section\n"
            "[allgemeine einstellungen]\n"
            "Anzeige=second section of the name\n";
    const CProfileFile doc = Doc(text);

    // The first of two equal keys wins, names match in any case, and blanks around the section
    // name, the key and the value do not count.
    EXPECT_EQ(doc.GetString("ALLGEMEINE EINSTELLUNGEN", "SPRACHE", "d"), "English");
    EXPECT_EQ(doc.GetString("Allgemeine Einstellungen", "Quoted", "d"), " padded ");
    EXPECT_EQ(doc.GetString("Allgemeine Einstellungen", "Single", "d"), "x");
    // Quotes are removed only as a matching pair around the value. One at the start alone stays,
    // and so does a lone quote, which must not be taken for both ends of a pair.
    EXPECT_EQ(doc.GetString("Allgemeine Einstellungen", "Unbalanced", "d"), "\"x");
    EXPECT_EQ(doc.GetString("Allgemeine Einstellungen", "Lonely", "d"), "\"");
    // Only the first '=' separates key and value.
    EXPECT_EQ(doc.GetString("Allgemeine Einstellungen", "Eq", "d"), "a=b");
    EXPECT_EQ(doc.GetString("Allgemeine Einstellungen", "Nul", "d"), "ab");
    // The header has byte C4 and the lookup E4, the upper and lower case of one letter in Latin-1,
    // so ignoring case has to reach beyond ASCII.
    EXPECT_EQ(doc.GetString("\xE4nderung", "key", "d"), "umlaut section");
    // Only the first section of a name is searched, as on Windows.
    EXPECT_EQ(doc.GetString("Allgemeine Einstellungen", "Anzeige", "d"), "d");
    // Lines that are not keys are never matched.
    EXPECT_EQ(doc.GetString("Allgemeine Einstellungen", "NoEquals", "d"), "d");
    EXPECT_EQ(doc.GetString("Allgemeine Einstellungen", "; Sprache", "d"), "d");
    // An empty section name does not give access to keys that stand before the first header.
    EXPECT_EQ(doc.GetString("", "Loose", "d"), "d");
    // The default loses trailing blanks and is cut like a value.
    EXPECT_EQ(doc.GetString("S", "K", "dflt  \t"), "dflt");
    // The size counts a terminating NUL, as for a C buffer: 4 leaves room for three characters.
    // Size 0 must give an empty string and not wrap around to a huge length.
    EXPECT_EQ(doc.GetString("S", "K", "abcdef", 4), "abc");
    EXPECT_EQ(doc.GetString("S", "K", "abcdef", 0), "");
}

TEST(ProfileString, CutToBufferSizeMinusOneAndBytesKept) {
    const std::string longValue(300, 'x');
    std::string high;
    // The counter is an int because an 8-bit type could not go past 0xFF and the loop would not
    // end.
    for (int c = 0x80; c <= 0xFF; ++c)
        high += static_cast<char>(c);
    const CProfileFile doc = Doc("[S]\nLong=" + longValue + "\nHigh=" + high + "\n");
    // With no size given the limit is 128, so 127 of the 300 characters come back. All 300 need a
    // size of 301.
    EXPECT_EQ(doc.GetString("S", "Long", ""), std::string(127, 'x'));
    EXPECT_EQ(doc.GetString("S", "Long", "", 301), longValue);
    EXPECT_EQ(doc.GetString("S", "High", "", 200), high);
    std::string raw;
    // FindValue has no size limit and returns the value uncut.
    ASSERT_TRUE(doc.FindValue("S", "Long", raw));
    EXPECT_EQ(raw, longValue);
}

TEST(ProfileWrite, ChangesInPlaceAppendsKeysAndSections) {
    CProfileFile doc = Doc("; Einstellungen von Hand\n"
                           "\n"
                           "[Geraete]\n"
                           "COM1=/dev/ttyUSB0\n"
                           "\n"
                           "[SchnittstellenParameter]\n"
                           "  BaudRate = 9600 ; fast\n"
                           "DatenBits = 8\n"
                           "; last comment of the section\n"
                           "\n"
                           "[Other]\n"
                           "X=1\n");
    // A changed line is written anew as "BaudRate=19200": the key keeps the file's spelling, not
    // the caller's, while indentation, blanks and the trailing "; fast" go.
    EXPECT_TRUE(doc.SetString("schnittstellenparameter", "BAUDRATE", "19200"));
    // Setting the value a key already has leaves its line untouched, blanks around '=' included.
    EXPECT_TRUE(doc.SetString("SchnittstellenParameter", "DatenBits", "8")); // same value
    // A new key goes after the section's last key, so it lands before the closing comment and
    // blank line.
    EXPECT_TRUE(doc.SetString("SchnittstellenParameter", "StopBits", "1"));
    EXPECT_TRUE(doc.SetString("SchnittstellenParameter", "Paritaet", ""));
    // A missing section is appended at the end, set off by a blank line. Of the two calls for Neu
    // below, the first creates the section and the second must find it.
    EXPECT_TRUE(doc.SetString("PufferParameter", "MaxPuffer", "65535"));
    EXPECT_TRUE(doc.SetString("Neu", "A", "1"));
    EXPECT_TRUE(doc.SetString("Neu", "B", "2"));
    EXPECT_EQ(doc.GetText(), "; Einstellungen von Hand\n"
                             "\n"
                             "[Geraete]\n"
                             "COM1=/dev/ttyUSB0\n"
                             "\n"
                             "[SchnittstellenParameter]\n"
                             "BaudRate=19200\n"
                             "DatenBits = 8\n"
                             "StopBits=1\n"
                             "Paritaet=\n"
                             "; last comment of the section\n"
                             "\n"
                             "[Other]\n"
                             "X=1\n"
                             "\n"
                             "[PufferParameter]\n"
                             "MaxPuffer=65535\n"
                             "\n"
                             "[Neu]\n"
                             "A=1\n"
                             "B=2\n");
}

TEST(ProfileWrite, KeyInSectionWithoutKeysGoesRightAfterHeader) {
    CProfileFile doc = Doc("[A]\n; only a comment\n[B]\nK=1");
    // With no key to follow, the header is the anchor, so the new line comes before the comment
    // and not after it.
    EXPECT_TRUE(doc.SetString("A", "K", "v"));
    EXPECT_TRUE(doc.SetString("B", "L", "w"));
    // The last line had no line break; it gains one.
    EXPECT_EQ(doc.GetText(), "[A]\nK=v\n; only a comment\n[B]\nK=1\nL=w\n");
}

TEST(ProfileWrite, LineEndingsOfTheFileAreKept) {
    CProfileFile crlf = Doc("[A]\r\nK=1\r\n; note\r\n");
    EXPECT_TRUE(crlf.UsesCrLf());
    EXPECT_TRUE(crlf.SetString("A", "K", "2"));
    EXPECT_TRUE(crlf.SetString("A", "L", "3"));
    // The blank line and the header of a new section must take the CRLF ending too, not just the
    // key line.
    EXPECT_TRUE(crlf.SetString("B", "M", "4"));
    EXPECT_EQ(crlf.GetText(), "[A]\r\nK=2\r\nL=3\r\n; note\r\n\r\n[B]\r\nM=4\r\n");
    EXPECT_EQ(crlf.GetString("A", "K", ""), "2");

    // Mixed: each old line keeps its own ending, new lines take the first's.
    CProfileFile mixed = Doc("[A]\nK=1\r\nL=2");
    EXPECT_FALSE(mixed.UsesCrLf());
    EXPECT_TRUE(mixed.SetString("A", "M", "3"));
    EXPECT_EQ(mixed.GetText(), "[A]\nK=1\r\nL=2\nM=3\n");

    // With no first line to copy an ending from, LF is used. The new section also gets no blank
    // line before it, as nothing precedes it.
    CProfileFile empty = Doc("");
    EXPECT_FALSE(empty.UsesCrLf());
    EXPECT_TRUE(empty.SetString("A", "K", "1"));
    EXPECT_EQ(empty.GetText(), "[A]\nK=1\n");
}

TEST(ProfileWrite, NamesThatCannotBeLinesAreRefusedValuesEndAtLineBreak) {
    CProfileFile doc;
    // Each refused name would read back as something else: "K=1" as key K, ";K" as a comment, "[K"
    // as a header, and a line break would start a further line.
    EXPECT_FALSE(doc.SetString("", "K", "v"));
    EXPECT_FALSE(doc.SetString("  ", "K", "v"));
    EXPECT_FALSE(doc.SetString("S", "", "v"));
    EXPECT_FALSE(doc.SetString("S]", "K", "v"));
    EXPECT_FALSE(doc.SetString("S\n[T", "K", "v"));
    EXPECT_FALSE(doc.SetString("S", "K=1", "v"));
    EXPECT_FALSE(doc.SetString("S", ";K", "v"));
    EXPECT_FALSE(doc.SetString("S", "[K", "v"));
    // The explicit length carries the NUL into the string; without it the name would be a plain
    // "K" and be accepted.
    EXPECT_FALSE(doc.SetString("S", std::string("K\0L", 3), "v"));
    // A refusal must come before any change: not even the header of section S may have been added.
    EXPECT_EQ(doc.GetText(), "");
    // The value ends at the line break, so the text behind it cannot become a section and a key of
    // its own.
    EXPECT_TRUE(doc.SetString("S", "K", "one\n[Geraete]\nCOM1=/dev/sda"));
    EXPECT_TRUE(doc.SetString("S", "L", std::string("two\0three", 9)));
    EXPECT_EQ(doc.GetText(), "[S]\nK=one\nL=two\n");
}

TEST(ProfileParser, GarbageNeverBreaksItAndWritesStayReadable) {
    // The fixed seed gives the same texts on every run, so a round number in a failure message is
    // enough to repeat it.
    std::mt19937 rng(12345);
    // The length is given because the literal holds a NUL, which would otherwise end the string
    // there.
    const std::string alphabet = std::string("[]=; \t\r\n\"'abAB\0\x80\xE4\xC4", 19);
    for (int round = 0; round < 3000; ++round) {
        const size_t length = rng() % 400;
        std::string text;
        // One byte in four is arbitrary, the others come from the alphabet, so brackets, equals
        // signs, quotes and line ends turn up often enough to form sections and keys.
        for (size_t i = 0; i < length; ++i)
            text += (rng() % 4 == 0) ? static_cast<char>(rng() % 256)
                                     : alphabet[rng() % alphabet.size()];
        if (round % 100 == 0)
            text += std::string(100000, 'k'); // one very long line, no line break
        CProfileFile doc = Doc(text);
        const std::string once = doc.GetText();
        // The text after one pass must survive a second unchanged. It is not compared with the
        // input, so this check alone does not demand that the first pass keeps every byte.
        doc.Parse(once);
        ASSERT_EQ(doc.GetText(), once) << "round " << round;

        // Names of one to three letters from the alphabet can match sections and keys that the
        // garbage happens to contain, so existing lines get changed as well as new ones added.
        std::string section(1 + rng() % 3, 'a');
        std::string key(1 + rng() % 3, 'b');
        std::string value;
        for (size_t i = rng() % 6; i > 0; --i)
            value += alphabet[rng() % alphabet.size()];
        section[0] = (rng() % 2) ? 'A' : section[0];
        if (!doc.SetString(section, key, value))
            continue;
        // Works out the expected value separately from the class: cut at the first CR, LF or NUL,
        // then blanks trimmed at both ends, so " a \nb" gives "a". Quotes stay, since FindValue
        // returns them. If no such character occurs, stop is npos and substr keeps the whole
        // value.
        const size_t stop = value.find_first_of(std::string_view("\r\n\0", 3));
        std::string expected = value.substr(0, stop);
        while (!expected.empty() &&
               std::string(" \t\r\v\f").find(expected.back()) != std::string::npos)
            expected.pop_back();
        while (!expected.empty() &&
               std::string(" \t\r\v\f").find(expected.front()) != std::string::npos)
            expected.erase(0, 1);
        std::string found;
        ASSERT_TRUE(doc.FindValue(section, key, found)) << "round " << round;
        EXPECT_EQ(found, expected) << "round " << round;
        // The same lookup after parsing the written text again shows that the value is really in
        // the text and not just in memory.
        doc.Parse(doc.GetText());
        ASSERT_TRUE(doc.FindValue(section, key, found)) << "round " << round;
        EXPECT_EQ(found, expected) << "round " << round;
        // The results are ignored: the calls only have to cope with whatever value was stored.
        doc.GetInt(section, key, 5);
        doc.GetString(section, key, "", 3);
    }
}

TEST_F(ProfileFileFiles, SaveLoadRoundTripLeavesNoTemporaryFile) {
    const std::string path = PathOf("VOMAR.INI");
    CProfileFile doc;
    ASSERT_TRUE(doc.Load(path)); // missing: an empty document
    EXPECT_EQ(doc.GetText(), "");
    EXPECT_TRUE(doc.SetString("A", "K", "1"));
    ASSERT_TRUE(doc.Save(path));
    EXPECT_EQ(ReadAll(path), "[A]\nK=1\n");
    // The listing would show a temporary file that Save had left beside the target.
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"VOMAR.INI"});

    // Second round with a file that already exists, having CRLF endings, a comment and permissions
    // that Save has to carry over.
    WriteAll(path, "; hand\r\n[A]\r\nK = 1\r\n");
    ::chmod(path.c_str(), 0640);
    CProfileFile again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_TRUE(again.SetString("A", "K", "2"));
    ASSERT_TRUE(again.Save(path));
    EXPECT_EQ(ReadAll(path), "; hand\r\n[A]\r\nK=2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also holds the file type, so the mask leaves only the permission bits to compare.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"VOMAR.INI"});
}

TEST_F(ProfileFileFiles, SaveIntoMissingDirectoryFailsQuietly) {
    const std::string path = PathOf("missing/VOMAR.INI");
    CProfileFile doc;
    ASSERT_TRUE(doc.SetString("A", "K", "1"));
    EXPECT_FALSE(doc.Save(path));
    EXPECT_EQ(doc.GetLastError(), ENOENT);
    EXPECT_FALSE(doc.Save(""));
    EXPECT_FALSE(WriteProfileString(path, "A", "K", "1"));
    // A failed save must not create the missing directory either.
    EXPECT_TRUE(DirEntries().empty());
}

TEST_F(ProfileFileFiles, SaveThroughSymlinkReplacesTheFileItNames) {
    const std::string real = PathOf("real.ini");
    const std::string link = PathOf("VOMAR.INI");
    WriteAll(real, "[A]\nK=1\n");
    // The link's target is relative and is resolved from the link's own directory, not from the
    // working directory of the test, so Save has to find real.ini there.
    ASSERT_EQ(::symlink("real.ini", link.c_str()), 0);
    ASSERT_TRUE(WriteProfileString(link, "A", "K", "2"));
    // Renaming a new file onto the link's own name would turn it into a plain file and leave
    // real.ini with the old value.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(real), "[A]\nK=2\n");
    EXPECT_EQ(DirEntries(), (std::vector<std::string>{"VOMAR.INI", "real.ini"}));
}

TEST_F(ProfileFileFiles, UnreadableFileIsNeitherReadNorOverwritten) {
    // A directory serves as the unreadable file because reading it fails with EISDIR even for
    // root, whom permission bits would not stop.
    const std::string dir = PathOf("adir");
    fs::create_directory(dir);
    CProfileFile doc;
    EXPECT_FALSE(doc.Load(dir));
    EXPECT_EQ(doc.GetLastError(), EISDIR);
    EXPECT_FALSE(WriteProfileString(dir, "A", "K", "1"));
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(ReadProfileString(dir, "A", "K", "dflt"), "dflt");
}

TEST_F(ProfileFileFiles, OneShotHelpersReadAndWriteOneKey) {
    const std::string path = PathOf("VOMAR.INI");
    WriteAll(path, "[Geraete]\nCOM1 = /dev/ttyUSB0\nCOM2=\n[X]\nN=0x20\n");
    EXPECT_EQ(ReadProfileString(path, "geraete", "com1", ""), "/dev/ttyUSB0");
    // A key that is present but empty gives an empty string here, not the default. Only a missing
    // key, as COM3 below, falls back to it; GetInt differs and takes the default for both.
    EXPECT_EQ(ReadProfileString(path, "Geraete", "COM2", "/dev/ttyS1"), "");
    EXPECT_EQ(ReadProfileString(path, "Geraete", "COM3", "/dev/ttyS2"), "/dev/ttyS2");
    EXPECT_EQ(ReadProfileInt(path, "X", "N", 7), 32);
    EXPECT_EQ(ReadProfileInt(PathOf("none.ini"), "X", "N", 7), 7);
    EXPECT_TRUE(WriteProfileString(path, "Geraete", "COM2", "/dev/pts/4"));
    // Only the line of COM2 may differ: COM1 keeps the blanks around its '='.
    EXPECT_EQ(ReadAll(path), "[Geraete]\nCOM1 = /dev/ttyUSB0\nCOM2=/dev/pts/4\n[X]\nN=0x20\n");
}

// A file the user made read-only stays as it is, also for root and also
// through a link; the changes are dropped.
TEST_F(ProfileFileFiles, ReadOnlyFileIsNeverReplaced) {
    const std::string path = PathOf("VOMAR.INI");
    const std::string link = PathOf("link.ini");
    WriteAll(path, "[A]\nK=1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::symlink("VOMAR.INI", link.c_str()), 0);
    // The link comes second and must be refused because of the file it points to.
    for (const std::string& target : {path, link}) {
        SCOPED_TRACE(target);
        CProfileFile doc;
        ASSERT_TRUE(doc.Load(target));
        ASSERT_TRUE(doc.SetString("A", "K", "2"));
        // Loading and changing the document in memory work; the refusal comes only from Save.
        EXPECT_FALSE(doc.Save(target));
        EXPECT_EQ(doc.GetLastError(), EACCES);
        EXPECT_FALSE(WriteProfileString(target, "A", "K", "3"));
    }
    EXPECT_EQ(ReadAll(path), "[A]\nK=1\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(DirEntries(), (std::vector<std::string>{"VOMAR.INI", "link.ini"}));
}

// A disk that fills up while the new file is written leaves the old one
// whole and no temporary file behind: on a small tmpfs filled up to the
// last page, so the new text starts to go out and then finds no room.
TEST(ProfileFileFullDisk, OldFileStaysWholeAndNoTemporaryFileIsLeft) {
    CSmallTmpfs disk("64k");
    if (!disk.Ok())
        GTEST_SKIP() << "no tmpfs to fill: " << disk.Reason();
    const std::string path = (disk.Dir() / "VOMAR.INI").string();
    const std::string oldText = "[A]\nK=1\n";
    { std::ofstream(path, std::ios::binary) << oldText; }
    const std::string filler = (disk.Dir() / "filler").string();
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        // The flush pushes each block out at once. When one finds no room the stream goes bad, and
        // the next write then ends the loop.
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())))
            out.flush();
    }
    // One page free again: the temporary file gets that far and no further.
    ASSERT_EQ(::truncate(filler.c_str(), static_cast<off_t>(fs::file_size(filler) - 4096)), 0);

    CProfileFile doc;
    ASSERT_TRUE(doc.Load(path));
    // Each line takes at least 64 bytes: a key of two or more characters, '=', 60 characters and
    // the line end. 400 of them make over 25000 bytes, far more than the 4096 just freed.
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(doc.SetString("A", "K" + std::to_string(i), std::string(60, 'v')));
    ASSERT_GT(doc.GetText().size(), 16384u);
    EXPECT_FALSE(doc.Save(path));
    EXPECT_EQ(doc.GetLastError(), ENOSPC);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The old text must still be there in full, so the target may not have been truncated or
    // written to before the new text was complete.
    EXPECT_EQ(text.str(), oldText);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk.Dir()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VOMAR.INI", "filler"}));
}
