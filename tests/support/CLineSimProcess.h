#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// vomar-linesim as a child of a test: its two lines published as links in a
// scratch folder of its own, which a settings file there maps to COM1 and
// COM2 for the port layer. The simulator waits until a monitor has opened
// both lines before its traffic starts.
class CLineSimProcess {
  public:
    // Mode and its options, e.g. {"bulk", "--bytes", "1000"}.
    explicit CLineSimProcess(const std::vector<std::string>& modeArgs);
    ~CLineSimProcess();
    CLineSimProcess(const CLineSimProcess&) = delete;
    CLineSimProcess& operator=(const CLineSimProcess&) = delete;

    // Both lines are published.
    bool Ready() const;
    // True once the simulator has ended by itself (does not wait).
    bool Ended();
    // Waits for the simulator's own end; its exit code, -1 when killed.
    int Wait();
    // Sends it a signal; EndsWithin then says whether it ended in time, and
    // ExitCode how (-1 when killed by a signal).
    void Signal(int nSignal);
    bool EndsWithin(int nTimeoutMs);
    int ExitCode() const { return m_nExitCode; }

    const std::filesystem::path& Dir() const { return m_dir; }
    std::filesystem::path Link(int nPort) const;

  private:
    std::filesystem::path m_dir;
    pid_t m_pid = 0;
    bool m_bStarted = false;
    int m_nExitCode = -1;
};
