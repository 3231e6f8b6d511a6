/*
 * Runs OpenRegularFile over a table of paths and compares, for each, whether a descriptor came
 * back, the error number and the not-regular flag. A path of the wrong kind sets either the error
 * or the flag, not both.
 */
#include "platform/RegularFile.h"
#include "tests/support/COutsideFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>

namespace fs = std::filesystem;

TEST(RegularFile, OpensOnlyARegularFileAndNeverWaits) {
    const fs::path dir =
        fs::temp_directory_path() / ("vomar-regular-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream is destroyed at the semicolon, so the 12 bytes counted below are in the
    // file before it is opened.
    std::ofstream(dir / "plain") << "twelve bytes";
    fs::create_symlink(dir / "plain", dir / "link");
    COutsideFiles outside(dir, "fifo", "zero", "folder");
    ASSERT_TRUE(outside.Ok());
    const struct {
        const char* pszName;
        fs::path path;
        bool bOpened;
        int nError;
        bool bNotRegular;
    } cases[] = {
        {"a regular file", dir / "plain", true, 0, false},
        {"a link to one", dir / "link", true, 0, false},
        {"a FIFO no one writes", outside.Fifo(), false, 0, true},
        {"a link to /dev/zero", outside.Zero(), false, 0, true},
        {"/dev/null", "/dev/null", false, 0, true},
        {"a folder", outside.Folder(), false, EISDIR, false},
        {"nothing", dir / "none", false, ENOENT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A plain blocking open for reading would hang here on the FIFO, which has no writer.
        const CRegularFile file = OpenRegularFile(c.path.string());
        EXPECT_EQ(file.fd.IsValid(), c.bOpened);
        EXPECT_EQ(file.nError, c.nError);
        EXPECT_EQ(file.bNotRegular, c.bNotRegular);
        if (c.bOpened) {
            EXPECT_EQ(file.nSize, 12u);
            // The reads block again, as a file's reads do.
            EXPECT_EQ(::fcntl(file.fd.Get(), F_GETFL) & O_NONBLOCK, 0);
            // Close-on-exec keeps the descriptor out of programs this process starts.
            EXPECT_NE(::fcntl(file.fd.Get(), F_GETFD) & FD_CLOEXEC, 0);
        }
    }
    fs::remove_all(dir);
}
