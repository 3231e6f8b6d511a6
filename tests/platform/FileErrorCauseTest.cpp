/*
 * Checks errno values against a table of cause numbers in which several errors share one cause:
 * ENOSPC, EDQUOT and EFBIG all give 13. Zero stays 0, while EINVAL, ENOMEM and the unreal errno -1
 * give the catch-all 1.
 */
#include "platform/FileErrorCause.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(FileErrorCauseTest, ErrnoMapsToTheFrameworksCauseNumbers) {
    struct Case {
        int nError;
        int nCause;
    };
    for (const Case& c :
         {Case{0, 0},      Case{ENOENT, 2},  Case{ENOTDIR, 3}, Case{ENAMETOOLONG, 3},
          Case{ELOOP, 3},  Case{EMFILE, 4},  Case{ENFILE, 4},  Case{EACCES, 5},
          Case{EPERM, 5},  Case{EROFS, 5},   Case{EISDIR, 5},  Case{EBADF, 6},
          Case{EMLINK, 8}, Case{ESPIPE, 9},  Case{EIO, 10},    Case{ETXTBSY, 11},
          Case{EBUSY, 11}, Case{ENOLCK, 12}, Case{ENOSPC, 13}, Case{EDQUOT, 13},
          Case{EFBIG, 13}, Case{EINVAL, 1},  Case{ENOMEM, 1},  Case{-1, 1}}) {
        EXPECT_EQ(FileErrorCause(c.nError), c.nCause) << "errno " << c.nError;
    }
}
