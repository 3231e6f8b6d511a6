#pragma once
#include "core/CCaptureHost.h"
#include "core/CPortState.h"
#include "core/CReaderIntake.h"
#include "core/CRefreshSend.h"
#include "core/CTrigger.h"
#include "core/RecordBuffer.h"
#include "platform/CTimeSource.h"
#include "records/ComRecord.h"
#include "records/ReceivedChar.h"
#include "serial/CWorkerOwner.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CSettings;
class ComReaderThread;
class CRefreshThread;
class CLogWriterThread;

// The capture: two buffers that intake fills in turn, the counters of the
// current buffer and of what the view shows, the per-port clocks, the
// trigger, the port readers, the refresh thread and the log writer. All of
// it lives on the user-interface thread; workers reach it only through the
// CWorkerOwner calls, which post into that thread.
class CCaptureControl : public CWorkerOwner {
  public:
    static constexpr int kRefreshTimerMs = 50;
    static constexpr int kShowChunk = 2049;
    // Records the log writer may have waiting before further requests are
    // turned away: 256 MiB of copies, some three seconds of two ports at
    // 1.2 MB/s for a writer that gets no time at all, and many minutes of
    // any real line. A machine with less than 2 GiB gives an eighth of its
    // memory instead.
    static constexpr int kLogBacklogLimit = 8 * 1024 * 1024;

    CCaptureControl(CCaptureHost& host, bool bHighResCounter = true);
    ~CCaptureControl() override;
    CCaptureControl(const CCaptureControl&) = delete;
    CCaptureControl& operator=(const CCaptureControl&) = delete;

    // Worker side, any thread.
    int64_t GetTimeStamp() const override;
    bool PostReceivedChars(std::vector<ReceivedChar>&& burst) override;
    void SendShowRecords(int first, int last) override;
    std::timed_mutex& GetDisplayLock() override { return m_mutex; }

    // Capture set-up once the window exists: takes the loaded settings,
    // allocates the buffers, reads the trigger, parks the refresh thread and
    // starts the timer. The ports stay closed.
    void OnCreateCapture(std::unique_ptr<CSettings> pSettings);

    // The settings; they exist from OnCreateCapture on.
    CSettings& GetSettings() const { return *m_pSettings; }
    // Writes the settings file, once the capture was set up.
    void SaveSettings();

    // The current buffer: intake appends to it, and its first GetCount()
    // records are the capture. It holds GetBufferSize() records.
    ComRecord* GetCurrentBuffer() { return m_pCurrent; }
    const ComRecord* GetCurrentBuffer() const { return m_pCurrent; }
    int GetCount() const { return m_nCount; }
    // Records of the current buffer handed to the view so far.
    int GetShown() const { return m_nShown; }
    int GetBufferSize() const { return m_nBufferSize; }
    // The records' clock: ticks per second, and the ticks since the current
    // run started, as a record stored now would carry them.
    int64_t GetFrequency() const { return m_llFrequency; }
    int64_t GetRunTicks() const { return GetTimeStamp() - m_llCaptureStart; }
    // Line events taken in on the first (1) or second (2) interface since
    // the capture run started.
    int64_t GetLineEvents(int nInterface) const {
        return nInterface == 1 ? m_llLineEvents1 : m_llLineEvents2;
    }
    // Records of the first (1) or second (2) interface lost in the intake,
    // behind its overflow records, since the capture run started. Any
    // thread.
    int64_t GetRecordsLost(int nInterface) const;
    // The intake's bound (items waiting for this thread) and the longest a
    // reader waits for room (see CReaderIntake).
    void SetIntakeLimits(size_t nItems, std::chrono::milliseconds wait);
    // Records written into the current buffer with the ports closed (a
    // loaded capture file) become the capture.
    // Their line events are counted by the interface they were taken in on.
    // They are no part of this session: never logged, and a run that starts
    // after them starts in an emptied view.
    void SetLoadedCount(int nCount);

    // The ports follow the Stop command's check mark; the layout is the
    // check mark of the horizontal layout command.
    void ClosePorts();
    void UpdateCaptureState();
    bool IsCaptureStopped();
    bool IsHorizontalLayout();
    void LoadTriggerSequences();
    // The trigger waits for its start sequence again: both windows empty,
    // neither capturing nor stopped.
    void ResetTrigger();
    // The next timer tick shows every record not shown yet.
    void ForceRefresh() { m_bForceRefresh = true; }

    // Takes in every item the readers have posted so far (user-interface
    // thread, like everything below).
    void DrainIntake();
    // The current buffer has been written to capture files. Capturing, the
    // saved records leave the capture, which goes on in the emptied buffer
    // with its run's clocks: the ports stayed open, so what came while the
    // files were written waits in the intake and follows as the first
    // records. Stopped, the capture stays; with no ports open (a loaded
    // capture) the capture state is applied, which starts a new run.
    void OnCaptureSaved();

    // Handlers on the user-interface thread: a reader's item, the timer
    // tick, a range from the refresh thread, the view messages, closing.
    void OnReceivedChar(const ReceivedChar& item);
    void OnTimer();
    void OnShowRecords(int nFirst, int nLast);
    void OnUpdateView();
    void OnClearView(bool bKeep);
    void OnClose();

    // The capture reset of the clear command and of a new buffer size: the
    // ports close, the capture goes to the log where the log is to hold it,
    // the view empties, a log writer finishes what it was given, both
    // buffers are made anew with the current size, counters and trigger
    // state start from zero, and the ports reopen unless capture is stopped.
    void OnClearCapture();
    void ClearCapture(bool bUpdateStatusBar);
    // The same with the ports left closed (a capture file is loaded next).
    void DiscardCapture();
    // Shows the whole current buffer again in a new or freshly cleared view.
    void RefillView();

    // A capture without a window keeps one buffer: it ends when that buffer
    // is full or the stop sequence matched, and stores nothing after that,
    // so the current buffer holds the whole capture when it is written.
    void SetEndWithBuffer(bool bEnd) { m_bEndWithBuffer = bEnd; }
    bool HasEnded() const { return m_bEnded; }
    // Both ports were opened by the last start of the capture.
    bool ArePortsOpen() const;
    // The port of the first (1) or second (2) interface was opened by it.
    bool IsPortOpen(int nInterface) const;
    // At least one port is open with its device there: the capture runs.
    bool IsAnyPortOpen() const;
    // The state of the first (1) or second (2) interface's port.
    CPortState GetPortState(int nInterface) const;
    // The capture holds records loaded from a file (SetLoadedCount), and no
    // run has started since.
    bool IsLoadedCapture() const { return m_bLoadedCapture; }
    // The system clock's time, in microseconds since the Unix epoch, at the
    // run's start (where the records' sinceStart counts from). A loaded
    // capture has only what its loader sets.
    int64_t GetRunStartWallMicros() const { return m_llRunStartWall; }
    void SetRunStartWallMicros(int64_t llMicros) { m_llRunStartWall = llMicros; }

  private:
    // Tests read and set the state below through it.
    friend class CCaptureProbe;

    void OpenPorts();
    void ProcessRecord(ComRecord& record);
    void StoreRecord(ComRecord& record);
    void OnBufferFull();
    void SwapBuffers();
    // Line events that need the user: an overrun, an overflow, a device
    // that went away from port nPort.
    void ReportLineError(int nValue, int nPort);
    // A port that failed to open: the module's text nStringId, the device
    // and the system's reason, and a hint where one helps.
    void ReportOpenFailure(int nStringId, const ComReaderThread& reader);
    // "device: reason" of a port that failed to open, as the box says it.
    std::string OpenFailureText(const ComReaderThread& reader) const;
    // The message of a port whose device went away.
    std::string VanishedText(int nPort, const std::string& strPath) const;
    // The message of a line setting no port takes (m_strBadLineSetting).
    std::string BadLineSettingText() const;
    void ReportVanishedDevice(int nPort);
    void CheckRefresh();
    // Hands the range to the refresh thread; false when the buffer was
    // locked (or nothing refreshes yet), so nothing was handed on.
    bool RefreshViews(int nFirst, int nLast);
    // Hands the current buffer's records up to nCount that no request had
    // yet to the log writer; refused while more than nBacklogLimit records
    // would be waiting.
    void StartLogWriter(int nCount, int nBacklogLimit);
    // Whether records that leave the capture go to the log: with logging on
    // a full buffer, and during a triggered capture logged on the trigger.
    bool LogsLeavingRecords() const;
    // Records leave the capture without a full buffer (a stop, a restart, a
    // save, the clear command, closing): the log gets them as it would a
    // full buffer.
    void LogLeavingRecords(int nBacklogLimit);

    void AllocateBuffers();
    // The current buffer starts empty: counters, view cursor and log cursor
    // at zero, ranges on their way to the view dropped.
    void EmptyCurrentBuffer();
    void StopReaders();
    // Closes both ports and ends their readers, freeing one that waits for
    // room in the intake.
    void EndReaders();
    void ShowPending();
    void ReportNotLogged();
    void ReportLogFailure(const std::string& strFileName, int nError);
    void FinishLogWriter();
    void StopRefresher();
    int CurrentDisplayMode() const;

    // Settings and time source.
    std::unique_ptr<CSettings> m_pSettings;
    const bool m_bHighResCounter;
    const int64_t m_llFrequency;

    // Buffers and counters.
    CRecordBuffer m_pBuffer1;
    CRecordBuffer m_pBuffer2;
    int m_nBufferSize = 0; // records each buffer was allocated with
    ComRecord* m_pCurrent = nullptr;
    ComRecord* m_pDisplay = nullptr;
    ComRecord* m_pLogBuffer = nullptr;
    int m_nCount = 0;
    int m_nShown = 0;
    // Records of the current buffer handed to the log writer, from index 0:
    // each record is logged once, whichever of a stop, a restart or a full
    // buffer comes first.
    int m_nLogged = 0;
    // The current buffer holds records loaded from a file.
    bool m_bLoadedCapture = false;
    // Line events stored since the capture run began, of the first and the
    // second interface's port; counted at intake so the status bar never
    // scans a buffer.
    int64_t m_llLineEvents1 = 0;
    int64_t m_llLineEvents2 = 0;
    bool m_bForceRefresh = false;
    bool m_bBusy = false;
    std::timed_mutex m_mutex;

    // Workers.
    std::unique_ptr<ComReaderThread> m_pReader1;
    std::unique_ptr<ComReaderThread> m_pReader2;
    std::unique_ptr<CRefreshThread> m_pRefresher;
    std::unique_ptr<CLogWriterThread> m_pLogWriter;
    int m_nTimerId = 0;

    // Clocks.
    int64_t m_llCaptureStart = 0;
    int64_t m_llRunStartWall = 0;
    int64_t m_llStart1 = 0;
    int64_t m_llStart2 = 0;
    int64_t m_llLast1 = 0;
    int64_t m_llLast2 = 0;
    ComRecord m_record;

    CTrigger m_trigger;
    bool m_bEndWithBuffer = false;
    bool m_bEnded = false;

    // Records that could not be handed to the log writer since the user was
    // last told, and the most the writer may have waiting.
    int64_t m_llNotLogged = 0;
    int m_nLogBacklogLimit;

    CCaptureHost& m_host;
    CTimeSource m_timeSource;

    // Every swap or restart of the current buffer begins a new generation;
    // a range handed to the refresh thread is shown only while its
    // generation is current, so a feed that outlives its buffer is dropped
    // instead of showing records twice or moving the new buffer's cursor.
    uint64_t m_llGeneration = 0;
    uint64_t m_llDisplayGeneration = 0;

    bool m_bInTimer = false;
    bool m_bOverrunBoxOpen = false;
    bool m_bOverflowBoxOpen = false;
    bool m_bNotLoggedBoxOpen = false;
    bool m_bNotLoggedDue = false;
    bool m_bLogFailureBoxOpen = false;
    // The line setting of the last start that no port takes ("BaudRate=0");
    // the ports were not opened then.
    std::string m_strBadLineSetting;
    // Ports whose device went away and that are still to be told.
    std::vector<int> m_vanishedPorts;
    bool m_bVanishedBoxOpen = false;

    // Reader items on their way to OnReceivedChar, and the refresh thread's
    // ranges on their way to OnShowRecords.
    CReaderIntake m_readerIntake;
    CRefreshSend m_refreshSend;
};
