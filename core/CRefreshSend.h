#pragma once
#include "core/CCaptureHost.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// The refresh thread's send of a record range to the user-interface thread:
// the show is posted there, and the sender waits until it ran or until the
// send is closed, so a closing controller never waits for a thread that
// waits for it. Sends come from one thread, the refresh thread.
class CRefreshSend {
  public:
    // show(first, last) runs on the host's user-interface thread.
    CRefreshSend(CCaptureHost& host, std::function<void(int, int)> show);
    CRefreshSend(const CRefreshSend&) = delete;
    CRefreshSend& operator=(const CRefreshSend&) = delete;

    // Refresh thread: posts show(nFirst, nLast) and blocks until it has run.
    // Returns false without waiting once closed or when the post fails, and
    // false when Close ends the wait.
    bool Send(int nFirst, int nLast);
    // Any thread: ends every wait and every later send at once.
    void Close();

  private:
    CCaptureHost& m_host;
    const std::function<void(int, int)> m_show;

    std::mutex m_mutex;
    std::condition_variable m_shown;
    uint64_t m_llPosted = 0; // tickets handed out, under m_mutex
    uint64_t m_llShown = 0;  // the newest ticket shown, under m_mutex
    bool m_bClosed = false;
};
