/*
 * Splits paths at the last slash as plain text, without asking the file system.
 */
#include "platform/FilePath.h"

std::string DirectoryOf(const std::string& strPath) {
    const size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? std::string("/") : strPath.substr(0, nSlash);
}

std::string SiblingPath(const std::string& strPath, const std::string& strName) {
    const size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return strName;
    // Keeps the slash, so "/a" with "b" gives "/b".
    return strPath.substr(0, nSlash + 1) + strName;
}
