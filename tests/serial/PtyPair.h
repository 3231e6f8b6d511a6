#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

// A pseudo-terminal for tests: the test writes on the master, the code under
// test opens the slave by its path like any serial device.
class CPtyPair {
  public:
    CPtyPair() {
        m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_nMaster >= 0 && ::grantpt(m_nMaster) == 0 && ::unlockpt(m_nMaster) == 0) {
            char name[128] = {};
            if (::ptsname_r(m_nMaster, name, sizeof name) == 0) {
                m_strSlave = name;
            }
        }
        // The slave's line discipline lives while some end holds it open;
        // keep one so writes made before the code under test opens it stay.
        if (!m_strSlave.empty()) {
            m_nSlaveKeep = ::open(m_strSlave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
    }
    ~CPtyPair() {
        CloseMaster();
        if (m_nSlaveKeep >= 0) {
            ::close(m_nSlaveKeep);
        }
    }
    bool Ok() const { return m_nMaster >= 0 && m_nSlaveKeep >= 0; }
    const std::string& SlavePath() const { return m_strSlave; }
    int Master() const { return m_nMaster; }
    // The test's own descriptor on the slave: the line's settings belong to
    // the terminal, so any descriptor reads and changes what the port set.
    int SlaveKeep() const { return m_nSlaveKeep; }
    void CloseMaster() {
        if (m_nMaster >= 0) {
            ::close(m_nMaster);
            m_nMaster = -1;
        }
    }
    bool Write(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_nMaster, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

  private:
    int m_nMaster = -1;
    int m_nSlaveKeep = -1;
    std::string m_strSlave;
};
