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

// Where the child's standard descriptors go, other than to files of its
// folder.
struct SChildStreams {
    std::filesystem::path errTo; // standard error appended to this (a terminal, say)
    std::filesystem::path outTo; // standard output written to this file instead
    int nOutFd = -1;             // standard output on this descriptor of the test
    int nClosed = -1;            // this one of 0, 1 and 2 closed
};

// vomar-capture as a child, its standard output and error in files of dir.
class CCaptureProcess {
  public:
    // Standard error goes to a file, or to the terminal errTo names.
    CCaptureProcess(const std::filesystem::path& dir, const std::vector<std::string>& args,
                    const std::filesystem::path& errTo = {})
        : CCaptureProcess(dir, args, ErrorTo(errTo)) {}
    CCaptureProcess(const std::filesystem::path& dir, const std::vector<std::string>& args,
                    const SChildStreams& streams)
        : m_out(streams.outTo.empty() ? dir / "capture.out" : streams.outTo),
          m_err(streams.errTo.empty() ? dir / "capture.err" : streams.errTo) {
        const char* pBin = std::getenv("VOMAR_BIN_DIR");
        std::vector<std::string> all{std::string(pBin ? pBin : "../bin") + "/vomar-capture"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (streams.nOutFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, streams.nOutFd, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(),
                                         O_WRONLY | O_CREAT | (streams.errTo.empty() ? O_TRUNC : 0),
                                         0644);
        if (streams.nClosed >= 0)
            posix_spawn_file_actions_addclose(&actions, streams.nClosed);
        m_bStarted = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    static SChildStreams ErrorTo(const std::filesystem::path& errTo) {
        SChildStreams streams;
        streams.errTo = errTo;
        return streams;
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
