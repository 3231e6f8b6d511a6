/*
 * Runs CSettings against real files: Load fills the public members from the file or from defaults,
 * a test changes some of them, and Save writes them back to the same path, where the text is
 * compared. A save merges into the file it finds, so foreign lines, order, spelling of keys and
 * line ends survive and missing keys are added. A file that cannot be read or is read-only is left
 * alone. The last tests cover paths derived from the settings file and the search for a line
 * setting no port can take.
 */
#include "settings/CSettings.h"
#include "platform/CProfileFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The exact bytes Save produces when no file exists. The order of sections and keys matters beyond
// this case: keys missing from an existing file are added in the same order.
const char* const kDefaultFile = "[Allgemeine Einstellungen]\n"
                                 "Sprache=Deutsch\n"
                                 "Anzeige=Hexadezimal\n"
                                 "Stop-Modus=0\n"
                                 "Darstellung=Horizontal\n"
                                 "Zeitbasis=6\n"
                                 "Datenanzeige=1\n"
                                 "Anzeige nach Millisekunden=500\n"
                                 "Anzeige nach empfangenen Zeichen=500\n"
                                 "\n"
                                 "[SchnittstellenParameter]\n"
                                 "BaudRate=1200\n"
                                 "DatenBits=8\n"
                                 "StopBits=1\n"
                                 "Paritaet=N\n"
                                 "RTS=1\n"
                                 "DTR=0\n"
                                 "Erste Schnittstelle=1\n"
                                 "Zweite Schnittstelle=2\n"
                                 "\n"
                                 "[PufferParameter]\n"
                                 "MaxPuffer=65535\n"
                                 "\n"
                                 "[TriggerParameter]\n"
                                 "StartSequenz=\n"
                                 "StopSequenz=\n"
                                 "TriggerungEnabled=0\n"
                                 "TriggerSchnittstelle=0\n"
                                 "\n"
                                 "[AutoLogging]\n"
                                 "OnBufferOverflow=0\n"
                                 "OnTriggerEvent=0\n"
                                 "LoggingEnable=0\n"
                                 "FileName=VomarLog.Txt\n"
                                 "\n"
                                 "[Rahmen]\n"
                                 "Pause=0\n"
                                 "Protokoll=Keines\n";

// Gives each test an empty directory of its own. The settings file does not exist until the test
// calls WriteFile or Save, which the tests for missing files rely on.
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/vomar-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        m_strPath = (m_dir / "VOMAR.INI").string();
    }
    // Removes whatever a test left, including a directory created under the settings file's name.
    // A file with mode 0444 goes too, since deleting needs write access to the directory, not to
    // the file.
    void TearDown() override { fs::remove_all(m_dir); }

    // Returns the bytes as they are, with CR LF kept. A file that cannot be opened gives an empty
    // string, so a missing file and an empty one look alike here.
    std::string ReadFile() const {
        std::ifstream in(m_strPath, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Opening truncates, so a case in a loop never sees the text of the one before. The stream is
    // a temporary that is flushed and closed at the end of the statement, before a following Load
    // opens the file.
    void WriteFile(const std::string& text) const {
        std::ofstream(m_strPath, std::ios::binary) << text;
    }
    // Counts the direct entries of the directory, subdirectories included. Any temporary file left
    // behind by a save would raise the number.
    size_t EntryCount() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }

    fs::path m_dir;
    std::string m_strPath;
};

} // namespace

TEST_F(SettingsFile, NoFileGivesDefaultsAndSaveWritesAllKeysInOrder) {
    CSettings settings(m_strPath);
    EXPECT_EQ(settings.GetPath(), m_strPath);
    // The defaults come from Load, not from the constructor: before the first Load these strings
    // are empty.
    EXPECT_EQ(settings.m_strLanguage, "");
    EXPECT_EQ(settings.m_strLogFile, "");

    settings.Load();
    EXPECT_EQ(settings.m_strLanguage, "Deutsch");
    EXPECT_EQ(settings.m_strDisplay, "Hexadezimal");
    EXPECT_EQ(settings.m_nStopMode, 0);
    EXPECT_EQ(settings.m_strLayout, "Horizontal");
    EXPECT_EQ(settings.m_nTimeBase, 6);
    EXPECT_EQ(settings.m_nDataDisplay, 1);
    EXPECT_EQ(settings.m_nRefreshMs, 500);
    EXPECT_EQ(settings.m_nRefreshChars, 500);
    EXPECT_EQ(settings.m_nBaudRate, 1200);
    EXPECT_EQ(settings.m_nDataBits, 8);
    EXPECT_EQ(settings.m_nStopBits, 1);
    EXPECT_EQ(settings.m_cParity, 'N');
    EXPECT_EQ(settings.m_nRts, 1);
    EXPECT_EQ(settings.m_nDtr, 0);
    EXPECT_EQ(settings.m_nFirstPort, 1);
    EXPECT_EQ(settings.m_nSecondPort, 2);
    EXPECT_EQ(settings.m_nMaxBuffer, 65535);
    EXPECT_EQ(settings.m_strStartSeq, "");
    EXPECT_EQ(settings.m_strStopSeq, "");
    EXPECT_EQ(settings.m_bTriggerEnabled, 0);
    EXPECT_EQ(settings.m_nTriggerPort, 0);
    EXPECT_EQ(settings.m_bLogOnOverflow, 0);
    EXPECT_EQ(settings.m_bLoggingEnable, 0);
    EXPECT_EQ(settings.m_bLogOnTrigger, 0);
    EXPECT_EQ(settings.m_strLogFile, "VomarLog.Txt");
    EXPECT_EQ(settings.m_nFrameGap, 0);
    EXPECT_EQ(settings.m_strProtocol, "Keines");
    EXPECT_FALSE(fs::exists(m_strPath)); // loading writes nothing

    settings.Save();
    // No member was changed, so this shows that the loaded defaults are written out in full, even
    // though no file existed to hold them.
    EXPECT_EQ(ReadFile(), kDefaultFile);
    EXPECT_EQ(EntryCount(), 1u); // no temporary file left beside it
}

TEST_F(SettingsFile, ChangedMembersRoundTripAndEveryKeyIsRewritten) {
    {
        // This object is gone before the second one loads, so the values checked further down can
        // have come only from the file.
        CSettings settings(m_strPath);
        settings.Load();
        settings.m_strLanguage = "English";
        settings.m_strDisplay = "ASCII-Anzeige";
        settings.m_nStopMode = 1;
        settings.m_strLayout = "Vertikal";
        settings.m_nTimeBase = 0;
        // Neither a negative interval nor the largest int set below is clamped; both must come
        // back exactly as assigned.
        settings.m_nRefreshMs = -250;
        settings.m_nBaudRate = 115200;
        settings.m_cParity = 'O';
        settings.m_nSecondPort = 4;
        settings.m_nMaxBuffer = 2147483647;
        settings.m_strStartSeq = "02 41";
        settings.m_bTriggerEnabled = 1;
        settings.m_nTriggerPort = 2;
        settings.m_bLogOnTrigger = 1;
        settings.m_strLogFile = "/var/log/M\xFCller.txt"; // Windows-1252 byte kept
        settings.m_nFrameGap = 4000;
        settings.m_strProtocol = "Modbus RTU";
        settings.Save();
    }
    CSettings settings(m_strPath);
    settings.Load();
    EXPECT_EQ(settings.m_strLanguage, "English");
    EXPECT_EQ(settings.m_strDisplay, "ASCII-Anzeige");
    EXPECT_EQ(settings.m_nStopMode, 1);
    EXPECT_EQ(settings.m_strLayout, "Vertikal");
    EXPECT_EQ(settings.m_nTimeBase, 0);
    EXPECT_EQ(settings.m_nRefreshMs, -250);
    EXPECT_EQ(settings.m_nBaudRate, 115200);
    EXPECT_EQ(settings.m_cParity, 'O');
    EXPECT_EQ(settings.m_nSecondPort, 4);
    EXPECT_EQ(settings.m_nMaxBuffer, 2147483647);
    EXPECT_EQ(settings.m_strStartSeq, "02 41");
    EXPECT_EQ(settings.m_bTriggerEnabled, 1);
    EXPECT_EQ(settings.m_nTriggerPort, 2);
    EXPECT_EQ(settings.m_bLogOnTrigger, 1);
    EXPECT_EQ(settings.m_bLoggingEnable, 0);
    EXPECT_EQ(settings.m_strLogFile, "/var/log/M\xFCller.txt");
    EXPECT_EQ(settings.m_nFrameGap, 4000);
    EXPECT_EQ(settings.m_strProtocol, "Modbus RTU");

    // A key deleted by hand comes back on the next save, unchanged ones too.
    WriteFile("[AutoLogging]\nFileName=x\n");
    // Save works on the file as it is now, not as it was at Load. The hand-written section
    // therefore stays first and keeps its FileName line, but the member's value replaces x. The
    // three missing keys follow it, then the other sections.
    settings.Save();
    const std::string text = ReadFile();
    // Position 0 is required, so nothing may be written ahead of the section that was already
    // there.
    EXPECT_EQ(text.find("[AutoLogging]\nFileName=/var/log/M\xFCller.txt\nOnBufferOverflow=0\n"
                        "OnTriggerEvent=1\nLoggingEnable=0\n"),
              0u)
        << text;
    EXPECT_NE(text.find("\n[Allgemeine Einstellungen]\nSprache=English\n"), std::string::npos);
    EXPECT_NE(text.find("\nMaxPuffer=2147483647\n"), std::string::npos);
}

TEST_F(SettingsFile, ExistingFileKeepsItsLinesAndGainsMissingKeysInOrder) {
    // Lower-case section and key names, spaces around the equals sign, CR LF line ends, comments
    // and a section of other content: all of it has to be understood or carried through.
    WriteFile("; Vomar settings, edited by hand\r\n"
              "[Geraete]\r\n"
              "COM1=/dev/ttyUSB0\r\n"
              "\r\n"
              "[schnittstellenparameter]\r\n"
              "; the lab's modem\r\n"
              "baudrate = 9600\r\n"
              "DTR=1\r\n"
              "\r\n"
              "[AutoLogging]\r\n"
              "FileName=lab.log\r\n"
              "LoggingEnable=1\r\n");
    CSettings settings(m_strPath);
    settings.Load();
    // Found although the file spells the section and the key in lower case and puts spaces around
    // the equals sign.
    EXPECT_EQ(settings.m_nBaudRate, 9600);
    EXPECT_EQ(settings.m_nDtr, 1);
    EXPECT_EQ(settings.m_bLoggingEnable, 1);
    EXPECT_EQ(settings.m_strLogFile, "lab.log");
    settings.m_nBaudRate = 19200;
    settings.Save();
    // A changed line keeps the key's spelling but loses the spaces: "baudrate = 9600" turns into
    // "baudrate=19200". Missing keys go after the last entry of their section, ahead of the blank
    // line, and skip those present, so DTR is not repeated. Missing sections are appended at the
    // end, each after a blank line, and new lines take the file's CR LF.
    EXPECT_EQ(ReadFile(), "; Vomar settings, edited by hand\r\n"
                          "[Geraete]\r\n"
                          "COM1=/dev/ttyUSB0\r\n"
                          "\r\n"
                          "[schnittstellenparameter]\r\n"
                          "; the lab's modem\r\n"
                          "baudrate=19200\r\n"
                          "DTR=1\r\n"
                          "DatenBits=8\r\n"
                          "StopBits=1\r\n"
                          "Paritaet=N\r\n"
                          "RTS=1\r\n"
                          "Erste Schnittstelle=1\r\n"
                          "Zweite Schnittstelle=2\r\n"
                          "\r\n"
                          "[AutoLogging]\r\n"
                          "FileName=lab.log\r\n"
                          "LoggingEnable=1\r\n"
                          "OnBufferOverflow=0\r\n"
                          "OnTriggerEvent=0\r\n"
                          "\r\n"
                          "[Allgemeine Einstellungen]\r\n"
                          "Sprache=Deutsch\r\n"
                          "Anzeige=Hexadezimal\r\n"
                          "Stop-Modus=0\r\n"
                          "Darstellung=Horizontal\r\n"
                          "Zeitbasis=6\r\n"
                          "Datenanzeige=1\r\n"
                          "Anzeige nach Millisekunden=500\r\n"
                          "Anzeige nach empfangenen Zeichen=500\r\n"
                          "\r\n"
                          "[PufferParameter]\r\n"
                          "MaxPuffer=65535\r\n"
                          "\r\n"
                          "[TriggerParameter]\r\n"
                          "StartSequenz=\r\n"
                          "StopSequenz=\r\n"
                          "TriggerungEnabled=0\r\n"
                          "TriggerSchnittstelle=0\r\n"
                          "\r\n"
                          "[Rahmen]\r\n"
                          "Pause=0\r\n"
                          "Protokoll=Keines\r\n");
}

TEST_F(SettingsFile, HandWrittenValuesLoadAsThePlatformReadsThemAndSaveBack) {
    // Longer than a string value may be: Load keeps the first 127 characters.
    const std::string long200(200, 'L');
    WriteFile("[ALLGEMEINE EINSTELLUNGEN]\n"
              "sprache=" +
              long200 +
              "\n"
              "ZEITBASIS=300\n"
              "Datenanzeige=abc\n"
              "Anzeige nach Millisekunden=\n"
              "Anzeige nach empfangenen Zeichen=12abc\n"
              "[SchnittstellenParameter]\n"
              "BaudRate=12345\n"
              "Paritaet=  Even  \n"
              "Erste Schnittstelle=7\n"
              "Zweite Schnittstelle=0x10\n"
              "[AutoLogging]\n"
              "FileName=" +
              long200 + "\n");
    CSettings settings(m_strPath);
    settings.Load();
    EXPECT_EQ(settings.m_strLanguage, std::string(127, 'L'));
    // 300 is 0x12C, and only the low byte 0x2C is kept, which is 44.
    EXPECT_EQ(settings.m_nTimeBase, 44);
    // Text without leading digits counts as 0 and not as the default, which would be 1. Only an
    // empty value, as in the next line, falls back to the default.
    EXPECT_EQ(settings.m_nDataDisplay, 0);   // not a number
    EXPECT_EQ(settings.m_nRefreshMs, 500);   // empty: the default
    EXPECT_EQ(settings.m_nRefreshChars, 12); // digits up to the first other character
    EXPECT_EQ(settings.m_nBaudRate, 12345);  // no range check
    // Surrounding blanks are dropped and the first remaining character is taken, so "Even" works
    // as E.
    EXPECT_EQ(settings.m_cParity, 'E');
    EXPECT_EQ(settings.m_nFirstPort, 7);
    // A 0x prefix is read as hexadecimal: 0x10 is 16.
    EXPECT_EQ(settings.m_nSecondPort, 16);
    EXPECT_EQ(settings.m_strLogFile, std::string(127, 'L'));
    // Saving writes what the members hold, so a load followed by a save rewrites hand-written
    // values in their converted form: 300 turns into 44, 0x10 into 16, and the cut strings replace
    // the long ones.
    settings.Save();
    const std::string text = ReadFile();
    EXPECT_NE(text.find("\nsprache=" + std::string(127, 'L') + "\n"), std::string::npos);
    // The key keeps the capitals from the file while its value is the converted one.
    EXPECT_NE(text.find("\nZEITBASIS=44\n"), std::string::npos);
    EXPECT_NE(text.find("\nDatenanzeige=0\n"), std::string::npos);
    EXPECT_NE(text.find("\nAnzeige nach Millisekunden=500\n"), std::string::npos);
    EXPECT_NE(text.find("\nBaudRate=12345\n"), std::string::npos);
    EXPECT_NE(text.find("\nParitaet=E\n"), std::string::npos);
    EXPECT_NE(text.find("\nErste Schnittstelle=7\n"), std::string::npos);
    EXPECT_NE(text.find("\nZweite Schnittstelle=16\n"), std::string::npos);
    EXPECT_NE(text.find("\nFileName=" + std::string(127, 'L') + "\n"), std::string::npos);
    EXPECT_EQ(text.find(long200), std::string::npos);
}

TEST_F(SettingsFile, TimeBaseKeepsLowEightBitsAndParityMayBeEmpty) {
    struct Case {
        const char* timeBase;
        int loaded;
        const char* saved;
    };
    // The low byte is read as a signed number and saved in decimal. 200 is 0xC8, which gives 200 -
    // 256 = -56; -129 ends in the byte 0x7F, which gives 127; 256 has a zero low byte; 0x106
    // leaves 6.
    const Case cases[] = {{"300", 44, "44"}, {"200", -56, "-56"}, {"-1", -1, "-1"},
                          {"256", 0, "0"},   {"127", 127, "127"}, {"-129", 127, "127"},
                          {"0x106", 6, "6"}};
    for (const Case& c : cases) {
        WriteFile(std::string("[Allgemeine Einstellungen]\nZeitbasis=") + c.timeBase +
                  "\n[SchnittstellenParameter]\nParitaet=\n");
        CSettings settings(m_strPath);
        settings.Load();
        EXPECT_EQ(settings.m_nTimeBase, c.loaded) << c.timeBase;
        // A parity key that is present but empty loads as a null character. The default N applies
        // when the key is absent, unlike the numbers, where an empty value also takes the default.
        EXPECT_EQ(settings.m_cParity, '\0');
        settings.Save();
        const std::string text = ReadFile();
        EXPECT_NE(text.find(std::string("\nZeitbasis=") + c.saved + "\n"), std::string::npos)
            << c.timeBase << "\n"
            << text;
        // The null character is written as an empty value, so the line survives the round trip and
        // no zero byte gets into the file.
        EXPECT_NE(text.find("\nParitaet=\n"), std::string::npos) << text;
    }
}

TEST_F(SettingsFile, UnwritableLocationsLoseTheChangesQuietly) {
    // A missing directory: nothing is created anywhere.
    CSettings missing((m_dir / "gone" / "VOMAR.INI").string());
    missing.Load();
    // The defaults are filled in even where no file could ever be, so the program can run without
    // one.
    EXPECT_EQ(missing.m_nBaudRate, 1200);
    missing.Save();
    // Save must not create the missing directory "gone" either; it would be counted here.
    EXPECT_EQ(EntryCount(), 0u);

    // A path that exists but is no file is neither read nor replaced.
    fs::create_directory(m_strPath);
    CSettings blocked(m_strPath);
    // False tells a path that exists but cannot be read from one that is merely usable with
    // defaults. The members are filled with defaults all the same, as the language below shows.
    EXPECT_FALSE(blocked.Load());
    EXPECT_EQ(blocked.GetLastError(), EISDIR);
    EXPECT_EQ(blocked.m_strLanguage, "Deutsch");
    blocked.Save();
    EXPECT_TRUE(fs::is_directory(m_strPath));
    // The one entry is the directory itself, so the refused save left no temporary file next to
    // it.
    EXPECT_EQ(EntryCount(), 1u);
}

// The user's own file is never forced: one made read-only (also when the
// program runs as root) and one larger than the store reads stay exactly as
// they are, and the run's changes are dropped.
TEST_F(SettingsFile, ReadOnlyOrOversizedFileStaysAsItIs) {
    WriteFile("[Allgemeine Einstellungen]\nSprache=English\n");
    // A save cannot count on a failing write to respect this mode: root passes the permission
    // check, and replacing a file by rename needs write access to the directory only.
    ASSERT_EQ(::chmod(m_strPath.c_str(), 0444), 0);
    CSettings readOnly(m_strPath);
    // Reading is not affected by the mode; only the save is refused.
    EXPECT_TRUE(readOnly.Load());
    EXPECT_EQ(readOnly.m_strLanguage, "English");
    readOnly.m_strLanguage = "Deutsch";
    readOnly.Save();
    EXPECT_EQ(ReadFile(), "[Allgemeine Einstellungen]\nSprache=English\n");
    // The mode has to stay 0444 as well: a file replaced or made writable for a moment could have
    // kept its text and still show up here.
    EXPECT_EQ(fs::status(m_strPath).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(EntryCount(), 1u);

    // Without this, WriteFile could not open the file for writing when the test runs as an
    // ordinary user.
    ASSERT_EQ(::chmod(m_strPath.c_str(), 0644), 0);
    // The run of x alone has the size of the limit, so the lines around it put the file just over.
    // The language stands at the very start, where a partial read would find it.
    const std::string strHuge = "[Allgemeine Einstellungen]\nSprache=English\n;" +
                                std::string(CProfileFile::kMaxFileSize, 'x') + "\n";
    WriteFile(strHuge);
    CSettings huge(m_strPath);
    EXPECT_FALSE(huge.Load());
    EXPECT_EQ(huge.GetLastError(), EFBIG);
    // The default and not the file's English: an oversized file is not read in part. Saving these
    // defaults over it would lose the user's values, which is why the text must be unchanged after
    // Save.
    EXPECT_EQ(huge.m_strLanguage, "Deutsch");
    huge.Save();
    EXPECT_EQ(ReadFile(), strHuge);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SettingsFile, DevicesOfSectionGeraeteAreSavedWithTheSettings) {
    WriteFile("[Geraete]\nCOM2=/dev/ttyUSB9\nCOM7=/dev/pts/3\n");
    CSettings settings(m_strPath);
    settings.Load();
    // Get gives the name from the file. GetDevice, asked for COM1, which the file does not name,
    // falls back to a built-in device path.
    EXPECT_EQ(settings.m_devices.Get(2), "/dev/ttyUSB9");
    EXPECT_EQ(settings.m_devices.GetDevice(1), "/dev/ttyS0");
    settings.m_devices.Set(1, "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
    // An empty name clears the entry. The save has to write it out, or the old path would still be
    // in the file and return with the next Load.
    settings.m_devices.Set(2, "");
    settings.Save();
    const std::string text = ReadFile();
    // A cleared device is emptied, not left behind; COM3 and COM4 were never
    // named and stay out; a port beyond the map keeps its line.
    EXPECT_NE(text.find("[Geraete]\nCOM2=\nCOM7=/dev/pts/3\n"
                        "COM1=/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("COM3"), std::string::npos);
    CSettings again(m_strPath);
    again.Load();
    // Equal only if the empty "COM2=" line loads the same as the cleared entry in memory.
    EXPECT_EQ(again.m_devices, settings.m_devices);
}

TEST(Settings, DefaultPathIsBesideTheExecutableAndCanBeChanged) {
    CSettings settings;
    // Only the last part of the path is compared; the directory is not checked here.
    EXPECT_EQ(fs::path(settings.GetPath()).filename(), "TEST_SETTINGS.INI");
    settings.SetPath("/tmp/other/VOMAR.INI");
    EXPECT_EQ(settings.GetPath(), "/tmp/other/VOMAR.INI");
}

TEST(Settings, RelativeLogFileNameLiesBesideTheSettingsFile) {
    // The name is joined to the directory of the settings file unless it is absolute. A settings
    // path without a directory leaves the name bare, and an empty name stays empty instead of
    // turning into the directory itself.
    const struct {
        const char* pszSettings;
        const char* pszLogFile;
        const char* pszExpected;
    } cases[] = {
        {"/home/u/vomar/VOMAR.INI", "VomarLog.Txt", "/home/u/vomar/VomarLog.Txt"},
        {"/home/u/vomar/VOMAR.INI", "logs/today.txt", "/home/u/vomar/logs/today.txt"},
        {"/home/u/vomar/VOMAR.INI", "/var/log/vomar.txt", "/var/log/vomar.txt"},
        {"VOMAR.INI", "VomarLog.Txt", "VomarLog.Txt"},
        {"/home/u/vomar/VOMAR.INI", "", ""},
    };
    for (const auto& c : cases) {
        // Load is not needed: the result depends only on the path given here and on the log file
        // member.
        CSettings settings(c.pszSettings);
        settings.m_strLogFile = c.pszLogFile;
        EXPECT_EQ(settings.GetLogFilePath(), c.pszExpected) << c.pszSettings << " " << c.pszLogFile;
        // The setting itself stays as the user wrote it.
        EXPECT_EQ(settings.m_strLogFile, c.pszLogFile);
    }
}

TEST_F(SettingsFile, BadLineSettingIsNamedWithItsValueAsTheFileHoldsIt) {
    const struct {
        // Keys a case leaves out take their defaults, 1200, 8, 1 and N, which are all valid. So
        // only the lines given here can be reported.
        const char* pszLines; // of section SchnittstellenParameter
        const char* pszBad;   // "" when every value can be asked of a port
    } cases[] = {
        {"", ""},
        {"BaudRate=250000\nDatenBits=5\nStopBits=2\nParitaet=e\n", ""},
        {"BaudRate=0\n", "BaudRate=0"},
        {"BaudRate=-9600\n", "BaudRate=-9600"},
        {"DatenBits=99\n", "DatenBits=99"},
        {"DatenBits=4\n", "DatenBits=4"},
        {"StopBits=7\n", "StopBits=7"},
        {"Paritaet=Q\n", "Paritaet=Q"},
        {"Paritaet=\n", "Paritaet="},
        // The first in the file's order is named.
        {"StopBits=0\nDatenBits=9\n", "DatenBits=9"},
    };
    // Accepted are any positive rate, such as 250000, and a parity letter in either case; 4 data
    // bits and 0 stop bits are just below their ranges. When two values are bad, the order is that
    // of kDefaultFile, not of the lines in the case: StopBits=0 stands first, yet DatenBits=9 is
    // named.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLines);
        WriteFile(std::string("[SchnittstellenParameter]\n") + c.pszLines);
        CSettings settings(m_strPath);
        // Bad values do not make Load fail. They are kept as read, and only FindBadLineSetting
        // reports them, which is how it can give back text such as "BaudRate=-9600".
        ASSERT_TRUE(settings.Load());
        EXPECT_EQ(settings.FindBadLineSetting(), c.pszBad);
    }
}
