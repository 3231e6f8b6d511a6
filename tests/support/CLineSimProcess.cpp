/*
 * Runs the line simulator as a child process and tracks its life through one flag, m_bStarted. The
 * constructor makes the scratch folder, spawns the child, writes the port map and polls until both
 * links exist. Ended and Wait both reap the child, store its exit code and clear the flag, so no
 * later call signals or waits for a pid that is gone. The destructor stops a child still running
 * before it removes the folder.
 */
#include "tests/support/CLineSimProcess.h"

#include "platform/CSerialDeviceMap.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;
namespace fs = std::filesystem;

CLineSimProcess::CLineSimProcess(const std::vector<std::string>& modeArgs) {
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/vomar-linesim-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        // Leaves m_bStarted false and m_dir empty: Ready stays false, Wait gives -1 and the
        // destructor has no child or folder to clear.
        return;
    }
    // Must be set before the argument list below, since Link builds its paths from it.
    m_dir = dir;
    const char* pBin = std::getenv("VOMAR_BIN_DIR");
    std::vector<std::string> all{std::string(pBin ? pBin : "../bin") + "/vomar-linesim",
                                 "--port1",
                                 Link(1).string(),
                                 "--port2",
                                 Link(2).string(),
                                 "--wait-open"};
    all.insert(all.end(), modeArgs.begin(), modeArgs.end());
    std::vector<char*> argv;
    // argv points into the strings of all, so all must not change or go before the spawn.
    for (auto& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // The simulator prints its device paths; the test output does not need them.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    m_bStarted = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);

    const fs::path map = m_dir / "VOMAR.INI";
    std::ofstream(map) << "[Geraete]\nCOM1=" << Link(1).string() << "\nCOM2=" << Link(2).string()
                       << "\n";
    SetSerialDeviceMapFile(map.string());
    // Up to 1000 naps of 10 ms, about 10 s; a failed spawn skips the loop. Running out raises no
    // error, so a test has to ask Ready.
    for (int i = 0; i < 1000 && m_bStarted && !Ready(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

CLineSimProcess::~CLineSimProcess() {
    SetSerialDeviceMapFile("");
    if (m_bStarted) {
        ::kill(m_pid, SIGTERM);
        // One that does not stop must not hang the test.
        if (!EndsWithin(5000)) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    if (!m_dir.empty()) {
        // With ec a failed removal is reported there rather than thrown out of the destructor.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
}

fs::path CLineSimProcess::Link(int nPort) const {
    return m_dir / ("com" + std::to_string(nPort));
}

bool CLineSimProcess::Ready() const {
    return m_bStarted && fs::is_symlink(Link(1)) && fs::is_symlink(Link(2));
}

bool CLineSimProcess::Ended() {
    if (!m_bStarted) {
        return true;
    }
    int status = 0;
    // WNOHANG gives 0 while the child runs and its pid just once, when it is reaped. An exit with
    // 3 stores 3, a death by SIGTERM stores -1.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_bStarted = false;
        m_nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }
    return false;
}

int CLineSimProcess::Wait() {
    if (!m_bStarted) {
        return -1;
    }
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_bStarted = false;
    m_nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m_nExitCode;
}

void CLineSimProcess::Signal(int nSignal) {
    if (m_bStarted) {
        ::kill(m_pid, nSignal);
    }
}

bool CLineSimProcess::EndsWithin(int nTimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (!Ended()) {
        // Checked after Ended, so even a timeout of 0 polls the child once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
