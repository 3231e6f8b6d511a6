#pragma once
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

// A file system that fills up after a few kilobytes: a tmpfs of the given
// size on a scratch directory. Mounting needs privileges a CI runner may not
// have; Ok() says whether it worked and Reason() why not, so a test can skip.
class CSmallTmpfs {
  public:
    explicit CSmallTmpfs(const std::string& strSize) {
        char dir[] = "/tmp/vomar-tmpfs-XXXXXX";
        if (::mkdtemp(dir) == nullptr) {
            m_strReason = std::strerror(errno);
            return;
        }
        m_dir = dir;
        const std::string strOptions = "size=" + strSize + ",mode=0777";
        if (::mount("tmpfs", dir, "tmpfs", MS_NOSUID | MS_NODEV, strOptions.c_str()) != 0) {
            m_strReason = std::string("mount: ") + std::strerror(errno);
            return;
        }
        m_bMounted = true;
    }
    ~CSmallTmpfs() {
        if (m_bMounted)
            ::umount2(m_dir.c_str(), MNT_DETACH);
        if (!m_dir.empty())
            ::rmdir(m_dir.c_str());
    }
    CSmallTmpfs(const CSmallTmpfs&) = delete;
    CSmallTmpfs& operator=(const CSmallTmpfs&) = delete;

    bool Ok() const { return m_bMounted; }
    const std::string& Reason() const { return m_strReason; }
    const std::filesystem::path& Dir() const { return m_dir; }

  private:
    std::filesystem::path m_dir;
    bool m_bMounted = false;
    std::string m_strReason;
};
