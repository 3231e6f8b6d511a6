#pragma once
#include "platform/CSerialDecoder.h"
#include "platform/SerialLineParams.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One serial device on the kernel's termios interface, the layer the port
// class stands on. Failures return false (or an error state) and keep errno
// in GetLastError().
//
// Received data goes through a queue of the layer's own: one read takes what
// the driver holds, the decoder turns it into bytes and line events, and the
// caller takes them out one at a time without further system calls.
//
// Threads: Cancel may be called from any thread while another waits in
// Wait; everything else is for one thread at a time (the port class
// serialises its callers).
class CSerialDevice {
  public:
    enum class EWait { Ready, Timeout, Cancelled, Failed };

    CSerialDevice() = default;
    ~CSerialDevice();
    CSerialDevice(const CSerialDevice&) = delete;
    CSerialDevice& operator=(const CSerialDevice&) = delete;

    // Opens the device for exclusive use: TIOCEXCL keeps other openers out
    // (for all but privileged ones), an advisory lock keeps out a second
    // monitor whatever its rights (EBUSY). The line stays as it was until
    // SetLineParams.
    bool Open(const std::string& strPath);
    void Close();
    bool IsOpen() const { return m_nFd >= 0; }
    // False after the device went away (unplugged, other end of a
    // pseudo-terminal closed): reads report an I/O error.
    bool IsHungUp() const { return m_bHungUp; }
    // The device is the far end of a pseudo-terminal (a simulator's port),
    // which has no line of its own.
    bool IsPseudoTerminal() const { return m_bPseudoTerminal; }
    // The device reports a hang-up without waiting: it opened, but its line
    // is already gone (an adapter being unplugged, a closed master).
    bool IsHangUpPending() const;

    bool GetLineParams(SerialLineParams& params);
    // Sets the line raw with these parameters (see ApplyLineParams).
    bool SetLineParams(const SerialLineParams& params);

    // How much one read takes from the driver at most.
    void SetReadChunk(size_t nBytes);

    // Discards input (the driver's and the layer's queue) and/or output.
    bool Purge(bool bInput, bool bOutput);
    // Break and modem lines; a device without them (a pseudo-terminal)
    // accepts the request and does nothing.
    bool SetBreak(bool bOn);
    bool SetModemLines(int nLines, bool bOn); // TIOCM_DTR, TIOCM_RTS

    // Blocks until the driver has input, Cancel is called, or timeoutMs
    // passes (negative: no limit). A hang-up counts as ready: the next Fill
    // finds out.
    EWait Wait(int timeoutMs);
    // Wakes a Wait in progress, or the next one. Safe from any thread while
    // the device is open.
    bool Cancel();

    // Reads what the driver holds (one read) into the queue; also takes the
    // driver's error counters. False on a read failure.
    bool Fill();

    // Items waiting in the layer's queue.
    size_t Queued() const { return m_items.size() - m_nHead; }
    // Error bits of the event at the head of the queue, which is taken;
    // 0 when the head is a byte or the queue is empty.
    uint32_t TakeErrors();
    // Takes up to nCount bytes from the head, stopping at an event.
    size_t ReadBytes(uint8_t* pBuffer, size_t nCount);
    // Bytes at the head before the first event: the whole queue while no
    // event is queued, found without looking at the items.
    size_t PlainRun() const;
    // Takes nCount bytes (at most PlainRun()) from the head as 32-bit words,
    // as many one-byte ReadBytes would.
    void TakePlainBytes(int32_t* pWords, size_t nCount);

    int GetLastError() const { return m_nLastError; }

  private:
    bool Fail();
    bool ReadCounts(SerialErrorCounts& counts);

    int m_nFd = -1;
    int m_nWakeFd = -1;
    int m_nLastError = 0;
    bool m_bHungUp = false;
    bool m_bPseudoTerminal = false;
    bool m_bPollHangUp = false; // the last Wait saw POLLHUP or POLLERR
    bool m_bHaveCounts = false;
    SerialErrorCounts m_counts;
    size_t m_nReadChunk = 4096;
    std::vector<uint8_t> m_raw;
    std::vector<uint32_t> m_items;
    size_t m_nHead = 0;
    size_t m_nEvents = 0; // events among the items from m_nHead on
    CSerialDecoder m_decoder;
};
