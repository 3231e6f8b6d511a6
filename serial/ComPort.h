#pragma once
#include "platform/CSerialDevice.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// Queue status of the last ClearErrors.
struct ComStat {
    uint32_t cbInQue = 0;  // items (bytes and events) received and not yet read
    uint32_t cbOutQue = 0; // the monitor never sends: always 0
};

// One serial port, opened from a short text ("COM2:1200,N,8,1") and read
// one byte or line event at a time. Failures are return values; the system's
// error number (errno) of the last one stays in m_dwLastError, and
// ERROR_INVALID_HANDLE (6) stands for an operation on a closed port.
//
// Threads: Open and Close run on the user-interface thread, WaitEvent and
// Read on the port's reader thread. Every operation holds the port's lock
// except Close's first step, which wakes a reader blocked in WaitEvent, so
// Close then finds the lock free at once and the reader, when it comes back,
// finds the port closed.
class ComPort {
  public:
    static constexpr uint32_t ERROR_INVALID_HANDLE = 6;
    // The driver did not take the line setting (read back after setting it;
    // GetLineWanted and GetLineHeld tell the two apart). Bit 29 marks a code
    // of the program's own, outside the system's error numbers.
    static constexpr uint32_t ERROR_LINE_NOT_TAKEN = 0x20000001;
    static constexpr uint32_t INFINITE = 0xFFFFFFFF;
    static constexpr uint32_t PURGE_TXABORT = 0x0001;
    static constexpr uint32_t PURGE_RXABORT = 0x0002;
    static constexpr uint32_t PURGE_TXCLEAR = 0x0004;
    static constexpr uint32_t PURGE_RXCLEAR = 0x0008;
    // The wait's event mask; only its shape is kept, a wait wakes on input.
    static constexpr uint32_t EV_RXCHAR = 0x0001;
    static constexpr uint32_t EV_CTS = 0x0008;
    static constexpr uint32_t EV_DSR = 0x0010;
    static constexpr uint32_t EV_RLSD = 0x0020;
    static constexpr uint32_t EV_BREAK = 0x0040;
    static constexpr uint32_t EV_ERR = 0x0080;
    static constexpr uint32_t EV_RING = 0x0100;

    ComPort() = default;
    virtual ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    bool Open(const std::string& strSpec);
    // Opens the device of the last Open again with the same definition, as
    // after the device went away: the same path, whatever the device map
    // says by now. Runs on the reader's thread; its caller keeps it apart
    // from Close.
    bool Reopen();
    // Closes the device of a port whose device went away; the port stays
    // gone until Reopen or Close. The system gives a device's name back only
    // once every descriptor of it is closed: a USB adapter plugged in again
    // would otherwise come back under another name. Its caller keeps it
    // apart from Close, as for Reopen.
    void DropVanishedDevice();
    void Close();
    // 0 (nothing, failure or woken by Close), 1 (input waiting) or the value
    // code of an error found before waiting. mask: in the events to wait for,
    // out what woke the wait.
    int WaitEvent(uint32_t& mask, uint32_t timeoutMs);
    // Bytes read, 0, or -1 with a value code in *pBuffer. pBuffer is a
    // zeroed 32-bit word for count 1. queued gets what waited before.
    int Read(void* pBuffer, int count, int& queued);
    // Reads items under one lock exactly as repeated Read(&word, 1, queued)
    // calls with a zeroed word would, storing each item's word (a byte, or
    // a value code where Read returns -1) in pWords. Stops after nMax items,
    // after an item that left queued at 0 or below, or where Read would
    // return 0. Returns the number of items; queued is that of the last
    // step, as Read leaves it.
    int ReadItems(int32_t* pWords, int nMax, int& queued);
    int ErrorToCode() const;
    void ClearErrors();
    bool Purge(uint32_t flags);
    bool ClearBreak();
    bool SetDTR(bool bOn);
    bool SetRTS(bool bOn);
    // Reads here never block: they take from the layer's queue, whatever the
    // timeouts say. The values are kept; a closed port fails.
    struct CommTimeouts {
        uint32_t ReadIntervalTimeout, ReadTotalTimeoutMultiplier, ReadTotalTimeoutConstant,
            WriteTotalTimeoutMultiplier, WriteTotalTimeoutConstant;
    };
    bool SetTimeouts(const CommTimeouts* pTimeouts);
    void SetFlowControl(int flags, int xonLimit, int xoffLimit);
    void SetInQueueSize(int n);
    bool CancelWait();

    // False once the device went away (see ClearErrors), as after Close.
    bool IsOpen() const { return m_bOpen.load() && !m_bGone.load(); }
    // The device went away while open; Reopen or Close end this.
    bool IsGone() const { return m_bGone.load(); }
    int GetPort() const { return m_nPort; }
    uint32_t GetLastError() const { return m_dwLastError.load(); }
    uint32_t GetErrors() const;
    ComStat GetComStat() const;
    // The device file the last Open used (or tried).
    std::string GetDevicePath() const;
    // After ERROR_LINE_NOT_TAKEN: the setting asked for and the one the
    // driver holds.
    SerialLineParams GetLineWanted() const;
    SerialLineParams GetLineHeld() const;

    // The parts of a spec text, as Open reads them: device name (upper-cased,
    // with the "\\.\" prefix or "COMn:" for ports 1..9), port number and the
    // definition text "baud=.. parity=.. data=.. stop=..".
    static void SplitSpec(const std::string& strSpec, std::string& strDevice, int& nPort,
                          std::string& strDefinition);

  private:
    bool OpenLocked();
    void CloseLocked();
    void ClearErrorsLocked();
    int ReadLocked(void* pBuffer, int count, int& queued);
    bool PurgeLocked(uint32_t flags);
    bool SetModemLineLocked(int nLine, bool bOn);
    bool FailWith(uint32_t error);
    bool Usable() const { return m_device.IsOpen() && !m_bGone.load(); }

    mutable std::recursive_mutex m_mutex;
    CSerialDevice m_device; // the open device, or a closed one
    std::atomic<bool> m_bOpen{false};
    int m_nInQueue = 4096;
    int m_nOutQueue = 1024;
    std::atomic<uint32_t> m_dwLastError{0};
    uint32_t m_dwErrors = 0;
    ComStat m_comStat;
    int m_nPort = 0;
    // What Open and Reopen leave for the user-interface thread to report.
    // A lock of their own: the port's lock may be held by a reader blocked
    // in WaitEvent for as long as the line is silent.
    mutable std::mutex m_mutexInfo;
    std::string m_strDevicePath;
    std::string m_strDefinition; // "baud=.. parity=.. data=.. stop=.." of the last Open
    SerialLineParams m_lineWanted;
    SerialLineParams m_lineHeld;
    CommTimeouts m_timeouts{};
    // The device went away; operations fail as on a closed port until Close.
    std::atomic<bool> m_bGone{false};
    // Set while a wait is in progress, so CancelWait can tell.
    std::atomic<bool> m_bWaiting{false};
    // Set by Close before it wakes the reader, so a reader coming back for
    // another wait does not block again while Close waits for the lock.
    std::atomic<bool> m_bClosing{false};
    // The last wait found input: the next look at an empty queue reads the
    // driver. Reading only then keeps it to one read per wake-up.
    bool m_bFillDue = false;
};
