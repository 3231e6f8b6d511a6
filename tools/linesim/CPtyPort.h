#pragma once
#include "platform/UniqueFd.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// One simulated line: a pseudo-terminal pair whose device end a monitor
// opens, published under a path of the user's choice as a symbolic link.
// The simulator writes on the other end. It keeps the device end open
// itself, raw, so bytes written before the monitor opens wait for it.
class CPtyPort {
  public:
    CPtyPort() = default;
    ~CPtyPort();
    CPtyPort(const CPtyPort&) = delete;
    CPtyPort& operator=(const CPtyPort&) = delete;

    // Creates the pair and the link (an existing link is replaced, any
    // other file is left alone and fails). strError tells why it failed.
    bool Create(const std::string& strLink, std::string& strError);
    const std::string& DevicePath() const { return m_strDevice; }
    const std::string& LinkPath() const { return m_strLink; }

    // The flag a signal handler sets to stop the simulator; a write that
    // waits for room gives up once it is set.
    void SetStopFlag(const std::atomic<bool>* pStop) { m_pStop = pStop; }

    // Writes all bytes, waiting while the line's buffer is full; with
    // bDropWhenFull what does not fit is dropped instead, as a real line
    // does not wait for a listener. False when the write failed or was
    // stopped while it waited: a line no monitor reads any more stays full
    // for good.
    bool Write(const uint8_t* data, size_t size, bool bDropWhenFull = false);
    // True once someone changed the line settings after Create, which a
    // monitor does when it opens the port.
    bool WasOpenedByMonitor();
    // Bytes written and not yet read by the monitor.
    int Unread();

  private:
    UniqueFd m_master;
    UniqueFd m_device;
    std::string m_strDevice;
    std::string m_strLink;
    unsigned m_nInitialIflag = 0;
    const std::atomic<bool>* m_pStop = nullptr;
};
