#pragma once
#include <string>
#include <string_view>

// Where the settings file lives: beside the executable, named after it. The
// directory stays as it is (file systems here are case-sensitive); the file
// name is upper-cased (ASCII letters only, so a UTF-8 name is never broken)
// and every ".EXE" in it becomes ".INI", or ".INI" is appended when it has
// none: build/bin/vomar keeps its settings in build/bin/VOMAR.INI.

// The rule applied to a given executable path; empty for an empty path.
std::string SettingsPathForExecutable(std::string_view exePath);

// The running executable (/proc/self/exe), empty when it cannot be read. A
// binary replaced while it runs is still found under its own name.
std::string ExecutablePath();

// The settings file of the running executable; empty when the executable's
// path is unknown, which makes reads give defaults and saves fail.
std::string DefaultSettingsPath();
