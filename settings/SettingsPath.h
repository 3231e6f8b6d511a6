#pragma once
#include <string>
#include <string_view>

// Where the settings file lives. Beside the executable, named after it, where
// the user may write that directory (the build tree, the demo, a copy in the
// home folder): the directory stays as it is (file systems here are
// case-sensitive); the file name is upper-cased (ASCII letters only, so a
// UTF-8 name is never broken) and every ".EXE" in it becomes ".INI", or
// ".INI" is appended when it has none: build/bin/vomar keeps its settings in
// build/bin/VOMAR.INI. An installed copy (/usr/lib/vomar/vomar) cannot write
// beside itself; its settings are the user's own, VOMAR.INI in the
// configuration folder of the desktop's base directories.

// The naming rule applied to a given executable path; empty for an empty path.
std::string SettingsPathForExecutable(std::string_view exePath);

// $XDG_CONFIG_HOME/vomar, or ~/.config/vomar when that variable is unset,
// empty or not absolute; the home folder is $HOME, else the password
// database's. Empty when neither is known.
std::string ConfigSettingsFolder();

// The one decision: beside exePath when the user may write its directory,
// else "VOMAR.INI" in configFolder (empty when that is empty).
std::string ChooseSettingsPath(std::string_view exePath, const std::string& configFolder);

// The running executable (/proc/self/exe), empty when it cannot be read. A
// binary replaced while it runs is still found under its own name.
std::string ExecutablePath();

// The settings file of the running executable, by ChooseSettingsPath; empty
// when no path can be found, which makes reads give defaults and saves fail.
std::string DefaultSettingsPath();

// Creates the configuration folder above, parents included, when
// strSettingsPath is VOMAR.INI in it and the folder is missing, so the
// user's settings appear at the first save; any other missing folder stays
// missing (a mistyped path is not turned into a directory tree). False,
// with errno kept, when the folder was needed and could not be made.
bool CreateConfigSettingsFolder(const std::string& strSettingsPath);
