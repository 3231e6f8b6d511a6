#include "settings/SettingsPath.h"

#include <climits>
#include <vector>

#include <unistd.h>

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

std::string DefaultSettingsPath() {
    return SettingsPathForExecutable(ExecutablePath());
}
