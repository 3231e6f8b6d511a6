#include "settings/SettingsPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kConfigFileName = "VOMAR.INI";

std::string HomeFolder() {
    const char* pszHome = std::getenv("HOME");
    if (pszHome != nullptr && pszHome[0] == '/')
        return pszHome;
    // A session without HOME (a service, su without -l) still has an entry.
    const passwd* pEntry = ::getpwuid(::getuid());
    if (pEntry != nullptr && pEntry->pw_dir != nullptr && pEntry->pw_dir[0] == '/')
        return pEntry->pw_dir;
    return {};
}

} // namespace

std::string SettingsPathForExecutable(std::string_view exePath) {
    if (exePath.empty())
        return {};
    const size_t slash = exePath.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::string name(exePath.substr(nameStart));
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    bool replaced = false;
    for (size_t pos = name.find(".EXE"); pos != std::string::npos; pos = name.find(".EXE", pos)) {
        name.replace(pos, 4, ".INI");
        pos += 4;
        replaced = true;
    }
    if (!replaced)
        name += ".INI";
    return std::string(exePath.substr(0, nameStart)) + name;
}

std::string ExecutablePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(n));
            // The kernel marks an executable that was replaced (a rebuild
            // while the monitor runs); its settings stay under the real name.
            constexpr std::string_view kDeleted = " (deleted)";
            if (path.size() > kDeleted.size() && path.ends_with(kDeleted))
                path.resize(path.size() - kDeleted.size());
            return path;
        }
        if (buffer.size() >= 1024 * 1024)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string ConfigSettingsFolder() {
    // Only an absolute XDG_CONFIG_HOME counts; desktops ignore a relative one.
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    if (pszConfig != nullptr && pszConfig[0] == '/')
        return std::string(pszConfig) + "/vomar";
    const std::string strHome = HomeFolder();
    if (strHome.empty())
        return {};
    return (strHome == "/" ? std::string() : strHome) + "/.config/vomar";
}

std::string ChooseSettingsPath(std::string_view exePath, const std::string& configFolder) {
    if (exePath.empty())
        return {};
    // access() asks for the real user, who is the one whose settings these
    // are; "dir/" names the folder as well as "dir".
    const size_t slash = exePath.rfind('/');
    const std::string strFolder =
        slash == std::string_view::npos ? "." : std::string(exePath.substr(0, slash + 1));
    if (::access(strFolder.c_str(), W_OK) == 0)
        return SettingsPathForExecutable(exePath);
    if (configFolder.empty())
        return {};
    return configFolder + "/" + kConfigFileName;
}

std::string DefaultSettingsPath() {
    return ChooseSettingsPath(ExecutablePath(), ConfigSettingsFolder());
}

bool CreateConfigSettingsFolder(const std::string& strSettingsPath) {
    const std::string strFolder = ConfigSettingsFolder();
    if (strFolder.empty() || strSettingsPath != strFolder + "/" + kConfigFileName)
        return true;
    // Each missing level in turn, private like the rest of ~/.config.
    for (size_t pos = 1; pos != std::string::npos; ++pos) {
        pos = strFolder.find('/', pos);
        const std::string strLevel = strFolder.substr(0, pos);
        if (::mkdir(strLevel.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (pos == std::string::npos)
            break;
    }
    struct stat info = {};
    if (::stat(strFolder.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}
