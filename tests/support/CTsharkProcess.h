#pragma once
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Skips a test that needs tshark where it is not installed.
#define SKIP_WITHOUT_TSHARK()                                                                      \
    if (CTsharkProcess::Find().empty())                                                            \
    GTEST_SKIP() << "tshark is not installed (tools/deps.sh installs it): these tests check the "  \
                    "files with Wireshark's own reader"

// Debian's tshark (Wireshark's command-line reader) as a child, the real
// decoder the files Vomar writes are meant for. It runs with a home folder
// of its own, so the user's Wireshark preferences never change what it
// shows; standard output comes through a pipe, read as it comes, and
// standard error goes to a file for the failure message. As root it runs as
// "nobody": Wireshark ignores its environment (an extcap folder) for root.
// Times show in UTC, whatever the machine's zone.
class CTsharkProcess {
  public:
    // The tshark on PATH, or "" when there is none.
    static std::string Find() {
        const char* pPath = std::getenv("PATH");
        std::stringstream path(pPath ? pPath : "/usr/bin:/bin");
        for (std::string strDir; std::getline(path, strDir, ':');) {
            const std::string strFile = strDir + "/tshark";
            if (::access(strFile.c_str(), X_OK) == 0)
                return strFile;
        }
        return {};
    }

    // home must exist; it is made readable for the user tshark runs as.
    // nStdin becomes tshark's standard input (-1: /dev/null); the caller
    // closes its own copy. extraEnv adds NAME=VALUE entries.
    CTsharkProcess(const std::filesystem::path& home, const std::vector<std::string>& args,
                   int nStdin = -1, const std::vector<std::string>& extraEnv = {})
        : m_err(home / "tshark.err") {
        std::vector<std::string> all;
        const std::string strTshark = Find();
        if (::getuid() == 0)
            all = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        all.push_back(strTshark);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<std::string> env{"HOME=" + home.string(),
                                     "XDG_CONFIG_HOME=" + (home / "config").string(), "LC_ALL=C",
                                     "TZ=UTC"};
        for (char** p = environ; *p; ++p) {
            const std::string strEntry = *p;
            if (strEntry.starts_with("PATH=") || strEntry.find("SAN_OPTIONS=") != std::string::npos)
                env.push_back(strEntry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        ::chmod(home.c_str(), 0777);

        int out[2];
        if (strTshark.empty() || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (nStdin >= 0)
            posix_spawn_file_actions_adddup2(&actions, nStdin, 0);
        else
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0666);
        std::vector<char*> argv, envp;
        for (auto& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        for (auto& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        m_bStarted =
            ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_nOut = out[0];
    }
    ~CTsharkProcess() {
        if (m_bStarted) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_nOut >= 0)
            ::close(m_nOut);
    }
    CTsharkProcess(const CTsharkProcess&) = delete;
    CTsharkProcess& operator=(const CTsharkProcess&) = delete;

    // Reads standard output until it holds strText or ends, within the
    // time; whether it holds it.
    bool WaitForOutput(const std::string& strText,
                       std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (m_strOut.find(strText) == std::string::npos && m_nOut >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd wait{m_nOut, POLLIN, 0};
            if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_nOut, buffer, sizeof buffer);
            if (n > 0) {
                m_strOut.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(m_nOut);
                m_nOut = -1;
            }
        }
        return m_strOut.find(strText) != std::string::npos;
    }

    // Reads all of standard output and waits for the end; the exit code,
    // -1 after a signal, -2 when it did not end in time (it is killed).
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        WaitForOutput(std::string(1, '\0'), timeout); // text never printed: to the end
        while (m_bStarted) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_bStarted = false;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > end)
                return -2;
            ::usleep(10000);
        }
        return -2;
    }

    bool Started() const { return m_bStarted; }
    const std::string& Output() const { return m_strOut; }
    std::string Errors() const {
        std::ifstream in(m_err);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    std::filesystem::path m_err;
    pid_t m_pid = -1;
    bool m_bStarted = false;
    int m_nOut = -1;
    std::string m_strOut;
};
