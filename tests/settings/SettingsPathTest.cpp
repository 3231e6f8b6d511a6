/*
 * Checks how the settings file's path is built from the executable's path, which folder is chosen
 * for it, and how the per-user folder comes into being on the first save. The plain tests compare
 * path strings and look at the running binary. The fixture tests work in a fresh temporary
 * directory, because the choice depends on what the file system really allows. Environment
 * variables belong to the whole process, so a test that changes them holds a CScopedEnv until it
 * ends.
 */
#include "settings/SettingsPath.h"
#include "platform/CProfileFile.h"
#include "settings/CSettings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(SettingsPath, FileNameUpperCasedExeBecomesIni) {
    struct Case {
        const char* exe;
        const char* ini;
    };
    // The name is upper-cased and every ".EXE" in it turns into ".INI", not just a final one:
    // "mon.exec" becomes "MON.EXEC" and then "MON.INIC". A name without ".EXE" gets ".INI"
    // appended, and an empty path stays empty.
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
    // Compares the files themselves, not the path text, so a link on the way to the binary does
    // not matter.
    EXPECT_TRUE(std::filesystem::equivalent(exe, "/proc/self/exe"));
    const std::filesystem::path ini = DefaultSettingsPath();
    EXPECT_EQ(ini.parent_path(), std::filesystem::path(exe).parent_path());
    // Derived from the test binary's own name, so renaming that binary means changing this line
    // too.
    EXPECT_EQ(ini.filename(), "TEST_SETTINGS.INI");
}

namespace {

namespace fs = std::filesystem;

// An environment variable set or unset for one test, restored after it.
class CScopedEnv {
  public:
    CScopedEnv(const char* pszName, const char* pszValue) : m_strName(pszName) {
        const char* pszOld = std::getenv(pszName);
        // Kept apart from the text, because a variable set to "" must come back as "" and not as
        // unset.
        m_bHad = pszOld != nullptr;
        if (m_bHad)
            m_strOld = pszOld;
        // Runs last: setenv may invalidate the pointer getenv returned, so the old text has to be
        // copied first.
        Set(pszValue);
    }
    ~CScopedEnv() { Set(m_bHad ? m_strOld.c_str() : nullptr); }
    // Const because only the environment changes, not the object; a test can hold a const guard
    // and still switch values. The saved original is not touched, so any number of calls ends in
    // the same restore.
    void Set(const char* pszValue) const {
        if (pszValue != nullptr)
            ::setenv(m_strName.c_str(), pszValue, 1);
        else
            ::unsetenv(m_strName.c_str());
    }

  private:
    std::string m_strName;
    std::string m_strOld;
    bool m_bHad = false;
};

class SettingsPlace : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/vomar-place-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        // Removing an entry needs write access to the folder holding it, and a test may have taken
        // that away. The root comes first so that it can be walked. Each subfolder is opened up
        // before the iterator steps into it.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator(m_dir))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }

    // ChooseSettingsPath as a user who may not write the executable's folder:
    // the folder is made read-only, and a superuser, who could write it
    // anyway, is asked as "nobody" in a child process.
    static std::string ChosenWithoutWriteAccess(const fs::path& exe, const std::string& config) {
        // The folder must exist, or this throws. It stays read-only after the return, until
        // TearDown gives the rights back.
        fs::permissions(exe.parent_path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        if (::geteuid() != 0)
            return ChooseSettingsPath(exe.string(), config);
        // The child works on its own copy of the memory, so its answer has to travel back through
        // a pipe.
        int fds[2];
        if (::pipe(fds) != 0)
            return "pipe failed";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // The group goes first: once the superuser id is given up, the process may no longer
            // change its group.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            // The child leaves by _exit, so it neither runs the rest of the test program nor
            // flushes output buffers copied from the parent.
            const std::string strChosen = ChooseSettingsPath(exe.string(), config);
            const bool bWritten = ::write(fds[1], strChosen.data(), strChosen.size()) ==
                                  static_cast<ssize_t>(strChosen.size());
            ::_exit(bWritten ? 0 : 3);
        }
        ::close(fds[1]);
        std::string strChosen;
        char buffer[256];
        // Ends when no write end is open any more, which is why the parent closes its own copy
        // beforehand. Reading comes before waitpid, so the child cannot block on a full pipe.
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            strChosen.append(buffer, static_cast<size_t>(n));
        ::close(fds[0]);
        int nStatus = 0;
        ::waitpid(pid, &nStatus, 0);
        // The texts returned on failure match no expected path, so a broken helper fails the
        // comparison instead of passing unnoticed.
        if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
            return "child failed";
        return strChosen;
    }

    fs::path m_dir;
};

} // namespace

TEST_F(SettingsPlace, BesideAWritableExecutableElseInTheConfigFolder) {
    const fs::path exe = m_dir / "lib" / "vomar" / "vomar";
    // Only the folder is made, not the program file or the config folder; the choice has to work
    // without either.
    fs::create_directories(exe.parent_path());
    const std::string strConfig = (m_dir / "home" / ".config" / "vomar").string();

    EXPECT_EQ(ChooseSettingsPath(exe.string(), strConfig),
              (exe.parent_path() / "VOMAR.INI").string());
    // Without an executable path the answer is empty, even though a config folder is known.
    EXPECT_EQ(ChooseSettingsPath("", strConfig), "");

    EXPECT_EQ(ChosenWithoutWriteAccess(exe, strConfig), strConfig + "/VOMAR.INI");
    // Neither place known: no settings file at all rather than a guess.
    EXPECT_EQ(ChosenWithoutWriteAccess(exe, ""), "");
}

TEST_F(SettingsPlace, ConfigFolderFollowsTheBaseDirectoryRules) {
    struct Case {
        const char* pszXdg; // nullptr: unset
        const char* pszHome;
        const char* pszFolder;
    };
    const Case cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/vomar"},
        {nullptr, "/home/u", "/home/u/.config/vomar"},
        {"", "/home/u", "/home/u/.config/vomar"},
        {"relative/cfg", "/home/u", "/home/u/.config/vomar"}, // ignored, as the rules say
        {nullptr, "/", "/.config/vomar"},
    };
    // Made once outside the loop, so the values saved are those from before the test and not those
    // of an earlier case.
    const CScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    const CScopedEnv home("HOME", nullptr);
    for (const Case& c : cases) {
        xdg.Set(c.pszXdg);
        home.Set(c.pszHome);
        EXPECT_EQ(ConfigSettingsFolder(), c.pszFolder)
            << (c.pszXdg ? c.pszXdg : "(unset)") << " " << c.pszHome;
    }
    // Without HOME the password database still knows the home folder.
    xdg.Set(nullptr);
    home.Set(nullptr);
    // The expected folder is read from the same database, so the test does not depend on which
    // account runs it.
    const passwd* pEntry = ::getpwuid(::getuid());
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(ConfigSettingsFolder(), std::string(pEntry->pw_dir) + "/.config/vomar");
}

TEST_F(SettingsPlace, FirstSaveCreatesOnlyTheConfigFolder) {
    // Neither "new" nor "cfg" exists yet, so the save has to create the whole chain down to
    // "vomar".
    const fs::path config = m_dir / "new" / "cfg";
    const CScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
    const std::string strPath = ConfigSettingsFolder() + "/VOMAR.INI";

    CSettings settings(strPath);
    settings.Load();
    settings.m_strLanguage = "English";
    settings.Save();
    ASSERT_TRUE(fs::is_regular_file(strPath));
    EXPECT_EQ(ReadProfileString(strPath, "Allgemeine Einstellungen", "Sprache", ""), "English");
    // The mask drops special bits such as set-group-ID, which a new folder may inherit; what is
    // left must be access for the owner alone.
    EXPECT_EQ(fs::status(config / "vomar").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(config).permissions() & fs::perms::all, fs::perms::owner_all);

    // Any other missing folder is left missing.
    EXPECT_TRUE(CreateConfigSettingsFolder((m_dir / "elsewhere" / "VOMAR.INI").string()));
    // The call above still returned true: leaving a foreign folder alone does not count as a
    // failure.
    EXPECT_FALSE(fs::exists(m_dir / "elsewhere"));

    // A file where the folder should be: a failure with the reason kept.
    fs::remove_all(config);
    fs::create_directories(config);
    std::ofstream(config / "vomar") << "x";
    // Cleared so that the code checked below can only come from the call under test.
    errno = 0;
    EXPECT_FALSE(CreateConfigSettingsFolder(strPath));
    EXPECT_EQ(errno, ENOTDIR);
    // Saving must also get through the blocked folder without throwing, and must leave the file in
    // its place.
    settings.Save();
    EXPECT_TRUE(fs::is_regular_file(config / "vomar"));
}
