#pragma once
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The files from outside that once hung or flooded a reader: a FIFO no one
// writes (an open of it blocks), a link to /dev/zero (it never ends) and a
// folder, each under a name the program looks for. While the object lives,
// a watch thread opens the FIFO for writing once the bound has passed, so an
// open that blocks returns and the test fails on what it got instead of
// hanging.
class COutsideFiles {
  public:
    COutsideFiles(const std::filesystem::path& dir, const std::string& strFifo,
                  const std::string& strZero, const std::string& strFolder)
        : m_fifo(dir / strFifo), m_zero(dir / strZero), m_folder(dir / strFolder) {
        // Each is made even when another could not be.
        const bool bFifo = ::mkfifo(m_fifo.c_str(), 0600) == 0;
        const bool bZero = ::symlink("/dev/zero", m_zero.c_str()) == 0;
        std::error_code error;
        const bool bFolder = std::filesystem::create_directory(m_folder, error);
        m_bOk = bFifo && bZero && bFolder;
        m_watch = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::seconds(30), [this] { return m_bDone; }))
                return;
            const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~COutsideFiles() {
        {
            std::lock_guard lock(m_mutex);
            m_bDone = true;
        }
        m_done.notify_all();
        m_watch.join();
    }
    COutsideFiles(const COutsideFiles&) = delete;
    COutsideFiles& operator=(const COutsideFiles&) = delete;

    bool Ok() const { return m_bOk; }
    const std::filesystem::path& Fifo() const { return m_fifo; }
    const std::filesystem::path& Zero() const { return m_zero; }
    const std::filesystem::path& Folder() const { return m_folder; }

  private:
    std::filesystem::path m_fifo, m_zero, m_folder;
    bool m_bOk = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bDone = false;
    std::thread m_watch;
};
