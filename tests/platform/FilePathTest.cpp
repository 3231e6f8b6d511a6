/*
 * Compares directory and sibling paths with a table of expected strings, and hex digit values with
 * positions in a digit string, for each of the 256 byte values.
 */
#include "platform/FilePath.h"
#include "platform/HexDigit.h"

#include <gtest/gtest.h>

#include <string>

TEST(FilePath, DirectoryAndSibling) {
    struct Case {
        const char* path;
        const char* directory;
        const char* sibling; // of "n"
    };
    const Case cases[] = {
        {"/usr/lib/vomar/vomar", "/usr/lib/vomar", "/usr/lib/vomar/n"},
        {"bin/vomar", "bin", "bin/n"},
        {"/vomar", "/", "/n"},
        {"vomar", ".", "n"},
        {"", ".", "n"},
        {"dir/", "dir", "dir/n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
        EXPECT_EQ(SiblingPath(c.path, "n"), c.sibling) << c.path;
    }
}

TEST(HexDigit, EveryCharacter) {
    const std::string digits = "0123456789abcdef";
    for (int n = 0; n < 256; ++n) {
        const char c = static_cast<char>(n);
        // Only A to F are folded to lower case: 'C' becomes 'c', found at position 12, while 'G'
        // stays as it is and gives -1.
        const size_t pos = digits.find(static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c));
        const int expected = n != 0 && pos != std::string::npos ? static_cast<int>(pos) : -1;
        EXPECT_EQ(HexDigit(c), expected) << n;
    }
}
