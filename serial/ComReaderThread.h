#pragma once
#include "serial/CWorkerOwner.h"
#include "serial/CWorkerThread.h"
#include "serial/ComPort.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// Reads one port: waits for input, takes one timestamp per wake-up, and hands
// everything that wake-up brought (bytes and line events, in order) to the
// owner in one post. Idles without using the processor while the port is not
// open. When the device goes away while open, the reader hands on one
// I/O-error item (VALUE_IO_ERROR) and then tries about once a second to open
// the same device again with the same settings, until it is back or the port
// is closed.
class ComReaderThread : public CWorkerThread {
  public:
    // The wait's event mask: input, modem lines, break, errors and ring.
    static constexpr uint32_t kEventMask = 0x1F9;
    // The receive queue size the reader asks for.
    static constexpr int kInQueueSize = 32768;
    // Items taken from the port per call; a wake-up takes as many calls as
    // its burst needs.
    static constexpr int kWordsPerRead = 4096;
    // The most items one post hands on; a wake-up that brought more goes on
    // in the next one, with its own timestamp. Bounds the burst's memory.
    static constexpr size_t kMaxItemsPerPost = 16 * kWordsPerRead;
    // How often a reader whose device went away looks for it again.
    static constexpr int kReopenIntervalMs = 1000;

    explicit ComReaderThread(CWorkerOwner* pOwner);
    ~ComReaderThread() override;

    // Opens port nPortNumber with the parameter text "9600,N,8,1" and sets
    // DTR and RTS; then the reader starts reading. False (the port closed,
    // the reason in GetLastError) when any of it fails.
    bool OpenPort(int nPortNumber, const std::string& strParams, bool bDTR, bool bRTS);
    // Stops reading and closes the port, waking a reader blocked on it. A
    // closed port stays closed: the reader does not open it again by itself.
    void ClosePort();

    uint32_t GetLastError() const { return m_port.GetLastError(); }
    std::string GetDevicePath() const { return m_port.GetDevicePath(); }
    SerialLineParams GetLineWanted() const { return m_port.GetLineWanted(); }
    SerialLineParams GetLineHeld() const { return m_port.GetLineHeld(); }
    int GetPortNumber() const { return m_nPortNumber.load(); }
    bool IsActive() const { return m_bActive.load(); }
    // The device went away while the port was open; the reader looks for it.
    bool IsDeviceGone() const { return m_port.IsGone(); }

  protected:
    void Run() override;
    void WakeForStop() override;

    CWorkerOwner* const m_pOwner;
    std::atomic<int> m_nPortNumber{0};
    ComPort m_port;
    std::atomic<bool> m_bActive{false};

  private:
    void Idle();
    // Waits for the vanished device to come back, opening it again about
    // once a second; returns when it is open, or when the port was closed
    // or the thread is stopping.
    void AwaitDevice();
    bool ReopenLocked();

    // Guards m_bActive's changes, the modem lines below and every open (the
    // port keeps its definition text for Reopen). A reopen happens only
    // while the port is active, so ClosePort, which clears the flag under
    // this lock before it closes, is never followed by a reopen.
    std::mutex m_mutexIdle;
    std::condition_variable m_cvIdle;
    bool m_bDTR = false;
    bool m_bRTS = false;
};
