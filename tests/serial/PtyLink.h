#pragma once
#include "tests/serial/PtyPair.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

// A device published under a symlink, as the line simulator's --port1 path
// is: the pseudo-terminal behind it can go away and come back under the
// same path, like a USB adapter pulled out and plugged in again.
class CPtyLink {
  public:
    explicit CPtyLink(std::string strLink) : m_strLink(std::move(strLink)) {}
    ~CPtyLink() {
        m_pPty.reset();
        ::unlink(m_strLink.c_str());
    }
    // A new pseudo-terminal takes the link's path (replaced in one step).
    bool Plug() {
        m_pPty = std::make_unique<CPtyPair>();
        const std::string strTemp = m_strLink + ".new";
        return m_pPty->Ok() && ::symlink(m_pPty->SlavePath().c_str(), strTemp.c_str()) == 0 &&
               ::rename(strTemp.c_str(), m_strLink.c_str()) == 0;
    }
    // The device goes: its master closes, and every descriptor of the test.
    void Unplug() { m_pPty.reset(); }
    CPtyPair& Pty() { return *m_pPty; }
    const std::string& Path() const { return m_strLink; }

  private:
    std::string m_strLink;
    std::unique_ptr<CPtyPair> m_pPty;
};
