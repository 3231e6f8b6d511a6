#pragma once
#include <string>

// The directory part of a path: "." for a bare name, "/" for a name in the
// root.
std::string DirectoryOf(const std::string& strPath);

// The file strName in the directory of strPath; strName as it is when
// strPath names no directory.
std::string SiblingPath(const std::string& strPath, const std::string& strName);
