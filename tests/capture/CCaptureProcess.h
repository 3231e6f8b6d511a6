// vomar-capture as a child process, for the tests of the program itself.
#pragma once
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// vomar-capture as a child, its standard output and error in files of dir.
class CCaptureProcess {
  public:
    // Standard error goes to a file, or to the terminal errTo names.
    CCaptureProcess(const std::filesystem::path& dir, const std::vector<std::string>& args,
                    const std::filesystem::path& errTo = {})
        : m_out(dir / "capture.out"), m_err(errTo.empty() ? dir / "capture.err" : errTo) {
        const char* pBin = std::getenv("VOMAR_BIN_DIR");
        std::vector<std::string> all{std::string(pBin ? pBin : "../bin") + "/vomar-capture"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(),
                                         O_WRONLY | O_CREAT | (errTo.empty() ? O_TRUNC : 0), 0644);
        m_bStarted = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CCaptureProcess() {
        if (m_bStarted) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // The exit code once it ended by itself within the time; -1 when it was
    // killed by a signal, -2 when it was still running (it is killed then).
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (m_bStarted) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_bStarted = false;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > end) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                m_bStarted = false;
                return -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    void Signal(int nSignal) { ::kill(m_pid, nSignal); }
    bool IsRunning() {
        int status = 0;
        return m_bStarted && ::waitpid(m_pid, &status, WNOHANG) == 0;
    }

    std::string Out() const { return ReadFile(m_out); }
    std::string Err() const { return ReadFile(m_err); }

  private:
    std::filesystem::path m_out;
    std::filesystem::path m_err;
    pid_t m_pid = 0;
    bool m_bStarted = false;
};
