#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The largest entry a language module may hold once uncompressed.
constexpr uint64_t kMaxResourceEntrySize = 16u << 20;

// Checks the bytes of a Qt binary resource file (rcc --binary, format
// versions 1 to 3) before Qt is given them. Qt's loader checks only the three
// section offsets of the header and then follows the tree without bounds, so
// every part it could follow is checked here: each node reached from the
// root lies inside the tree and is reached once, each name record and data
// block lies inside the file, names hash as Qt hashes them and siblings are
// in Qt's search order, and each compressed block declares a size of at most
// kMaxResourceEntrySize (a zlib block must also inflate to exactly it).
// False with the first fault found, in words, in strReason.
bool CheckResourceTree(const uint8_t* pData, size_t nSize, std::string& strReason);
