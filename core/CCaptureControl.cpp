#include "core/CCaptureControl.h"

#include "core/CLogWriterThread.h"
#include "core/MessageText.h"
#include "platform/Win1252.h"
#include "records/ValueCodes.h"
#include "render/TimeFormat.h"
#include "render/ValueFormat.h"
#include "res/ResourceIds.h"
#include "serial/CRefreshThread.h"
#include "serial/ComReaderThread.h"
#include "settings/CSettings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kDefaultBufferSize = 65535;
// Closing and clearing wait for the writer right after their last request,
// so that request is taken whatever is still waiting.
constexpr int kNoBacklogLimit = std::numeric_limits<int>::max();

int LogBacklogLimit() {
    const long nPages = ::sysconf(_SC_PHYS_PAGES);
    const long nPageSize = ::sysconf(_SC_PAGESIZE);
    if (nPages <= 0 || nPageSize <= 0)
        return CCaptureControl::kLogBacklogLimit;
    const int64_t llEighth = static_cast<int64_t>(nPages) * nPageSize / 8;
    return static_cast<int>(std::min<int64_t>(CCaptureControl::kLogBacklogLimit,
                                              llEighth / static_cast<int64_t>(sizeof(ComRecord))));
}

} // namespace

CCaptureControl::CCaptureControl(CCaptureHost& host, bool bHighResCounter)
    : m_bHighResCounter(bHighResCounter),
      m_llFrequency(bHighResCounter ? CTimeSource::kHighResFrequency
                                    : CTimeSource::kMillisecondFrequency),
      m_nLogBacklogLimit(LogBacklogLimit()), m_host(host), m_timeSource(bHighResCounter),
      m_readerIntake(host, [this] { DrainIntake(); }),
      m_refreshSend(host, [this](int nFirst, int nLast) { OnShowRecords(nFirst, nLast); }) {}

CCaptureControl::~CCaptureControl() {
    // A frame closed without its close handler still may not leave a worker
    // running against it.
    EndReaders();
    FinishLogWriter();
    StopRefresher();
}

int64_t CCaptureControl::GetTimeStamp() const {
    return m_timeSource.GetTimeStamp();
}

// ---------------------------------------------------------------- workers

bool CCaptureControl::PostReceivedChars(std::vector<ReceivedChar>&& burst) {
    return m_readerIntake.Post(std::move(burst));
}

void CCaptureControl::SetIntakeLimits(size_t nItems, std::chrono::milliseconds wait) {
    m_readerIntake.SetLimits(nItems, wait);
}

int64_t CCaptureControl::GetRecordsLost(int nInterface) const {
    const int nPort = nInterface == 1 ? m_pSettings->m_nFirstPort : m_pSettings->m_nSecondPort;
    return m_readerIntake.GetLost(static_cast<uint8_t>(nPort));
}

void CCaptureControl::DrainIntake() {
    // A message box opened by an item runs a nested loop that may land here
    // again: it goes on with the same queue, so the order holds.
    m_readerIntake.Drain([this](const ReceivedChar& item) { OnReceivedChar(item); });
}

void CCaptureControl::SendShowRecords(int first, int last) {
    m_refreshSend.Send(first, last);
}

// ---------------------------------------------------------------- set-up

void CCaptureControl::OnCreateCapture(std::unique_ptr<CSettings> pSettings) {
    m_bForceRefresh = false;
    m_bBusy = false;
    m_nCount = 0;
    m_nShown = 0;
    ResetTrigger();
    m_pSettings = std::move(pSettings);
    // The views render times with the frequency of this capture's clock.
    SetCounterFrequency(m_llFrequency);
    AllocateBuffers();
    LoadTriggerSequences();
    {
        // The refresh thread must not feed anything before the first
        // hand-over: it starts idle, and only a range wakes it.
        std::lock_guard lock(m_mutex);
        m_pRefresher = std::make_unique<CRefreshThread>(this);
        m_pRefresher->Start(THREAD_PRIORITY_BELOW_NORMAL);
    }
    m_nTimerId = 1;
    m_host.StartTimer(kRefreshTimerMs);
}

void CCaptureControl::AllocateBuffers() {
    m_pBuffer1.reset();
    m_pBuffer2.reset();
    // The size comes from the settings file; a value no buffer can have
    // falls back to the default rather than failing the capture.
    const int nAsked = m_pSettings->m_nMaxBuffer;
    int nSize = nAsked < 1 ? kDefaultBufferSize : nAsked;
    // A size beyond what the machine holds would have the capture killed
    // once the buffers fill, or the program at once if the pages were
    // touched; it gets the default, and the user is told.
    if (nSize > MaxRecordBufferSize())
        nSize = kDefaultBufferSize;
    m_pBuffer1 = AllocateRecordBuffer(static_cast<size_t>(nSize));
    m_pBuffer2 = AllocateRecordBuffer(static_cast<size_t>(nSize));
    if ((!m_pBuffer1 || !m_pBuffer2) && nSize != kDefaultBufferSize) {
        nSize = kDefaultBufferSize;
        m_pBuffer1 = AllocateRecordBuffer(kDefaultBufferSize);
        m_pBuffer2 = AllocateRecordBuffer(kDefaultBufferSize);
    }
    if (!m_pBuffer1 || !m_pBuffer2)
        throw std::bad_alloc();
    m_nBufferSize = nSize;
    m_pCurrent = m_pBuffer1.get();
    m_pDisplay = m_pCurrent;
    m_pLogBuffer = nullptr;
    ++m_llGeneration;
    if (nAsked >= 1 && nSize != nAsked)
        m_host.ShowMessageText(FormatMessageText(m_host.LoadString(IDS_BUFFER_SIZE_TOO_LARGE),
                                                 {std::to_string(nAsked), std::to_string(nSize)}));
}

// ---------------------------------------------------------------- ports

void CCaptureControl::OpenPorts() {
    // The records of the run before leave the capture here.
    LogLeavingRecords(m_nLogBacklogLimit);
    if (m_bLoadedCapture) {
        // A loaded file is no part of the new run, whose numbers, times and
        // line-event counts start afresh: the run starts in an emptied view.
        OnClearView(false);
        m_bLoadedCapture = false;
    } else {
        // Records still waiting for the view are shown before the counters
        // restart, so a quick stop and start skips none of them.
        ShowPending();
    }
    m_host.OnRunStart();
    m_pCurrent = m_pBuffer1.get();
    EmptyCurrentBuffer();
    m_llLineEvents1 = m_llLineEvents2 = 0;
    m_readerIntake.BeginRun();

    // A value no port takes would fail both opens with a reason that says
    // nothing about it; the setting itself is named instead.
    m_strBadLineSetting = m_pSettings->FindBadLineSetting();
    if (!m_strBadLineSetting.empty()) {
        std::fprintf(stderr, "vomar: %s: %s in section [%s] is not a line setting a port takes\n",
                     m_pSettings->GetPath().c_str(), Win1252ToUtf8(m_strBadLineSetting).c_str(),
                     CSettings::kLineSection);
        m_host.ShowMessageText(BadLineSettingText());
        return;
    }
    if (m_pReader1) {
        m_host.ShowMessage(IDS_FIRST_PORT_OPEN_FAILED);
        return;
    }
    m_pReader1 = std::make_unique<ComReaderThread>(this);
    m_pReader1->Start(THREAD_PRIORITY_HIGHEST);
    if (m_pReader2) {
        m_host.ShowMessage(IDS_SECOND_PORT_OPEN_FAILED);
        m_pReader1.reset();
        return;
    }
    m_pReader2 = std::make_unique<ComReaderThread>(this);
    m_pReader2->Start(THREAD_PRIORITY_HIGHEST);

    // The run's clocks start before the first port can deliver anything:
    // its bytes arrive while the second port is still opening, and while a
    // failure box of either port is open.
    const int64_t t = GetTimeStamp();
    m_llLast2 = m_llLast1 = m_llStart2 = m_llStart1 = m_llCaptureStart = t;
    m_llRunStartWall = CTimeSource::GetWallClockMicros();

    const CSettings& s = *m_pSettings;
    char params[64];
    std::snprintf(params, sizeof params, "%ld,%c,%d,%d", static_cast<long>(s.m_nBaudRate),
                  s.m_cParity, s.m_nDataBits, s.m_nStopBits);
    if (!m_pReader1->OpenPort(s.m_nFirstPort, params, s.m_nDtr != 0, s.m_nRts != 0))
        ReportOpenFailure(IDS_FIRST_PORT_OPEN_FAILED, *m_pReader1);
    if (!m_pReader2->OpenPort(s.m_nSecondPort, params, s.m_nDtr != 0, s.m_nRts != 0))
        ReportOpenFailure(IDS_SECOND_PORT_OPEN_FAILED, *m_pReader2);
}

void CCaptureControl::ClosePorts() {
    StopReaders();
    // What the readers posted before they ended belongs to the run that ends
    // here: it is stored now, under this run's clocks, before a new run
    // resets them.
    DrainIntake();
}

void CCaptureControl::StopReaders() {
    EndReaders();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

void CCaptureControl::EndReaders() {
    if (m_pReader1)
        m_pReader1->ClosePort();
    if (m_pReader2)
        m_pReader2->ClosePort();
    // A reader waiting for room in the intake would wait for this thread,
    // which is about to join it. With the ports closed each reader posts at
    // most the burst it holds: the intake takes it beyond its limit.
    m_readerIntake.SetReleased(true);
    m_pReader1.reset();
    m_pReader2.reset();
    m_readerIntake.SetReleased(false);
}

void CCaptureControl::UpdateCaptureState() {
    if (IsCaptureStopped()) {
        m_strBadLineSetting.clear();
        ClosePorts();
        // A stop ends the run: the log gets its records now, not only once
        // they leave the buffer.
        LogLeavingRecords(m_nLogBacklogLimit);
        m_pSettings->m_nStopMode = 1;
    } else {
        OpenPorts();
        m_pSettings->m_nStopMode = 0;
    }
}

bool CCaptureControl::IsCaptureStopped() {
    return m_host.IsCommandChecked(ID_CAPTURE_STOP);
}

bool CCaptureControl::IsHorizontalLayout() {
    return m_host.IsCommandChecked(ID_ARRANGE_HORIZONTAL);
}

bool CCaptureControl::ArePortsOpen() const {
    return m_pReader1 && m_pReader1->IsActive() && m_pReader2 && m_pReader2->IsActive();
}

bool CCaptureControl::IsPortOpen(int nInterface) const {
    const std::unique_ptr<ComReaderThread>& pReader = nInterface == 1 ? m_pReader1 : m_pReader2;
    return pReader && pReader->IsActive();
}

bool CCaptureControl::IsAnyPortOpen() const {
    for (const ComReaderThread* pReader : {m_pReader1.get(), m_pReader2.get()}) {
        if (pReader != nullptr && pReader->IsActive() && !pReader->IsDeviceGone())
            return true;
    }
    return false;
}

CPortState CCaptureControl::GetPortState(int nInterface) const {
    const CSettings& s = *m_pSettings;
    CPortState state;
    state.nPort = nInterface == 1 ? s.m_nFirstPort : s.m_nSecondPort;
    state.line.nBaud = static_cast<uint32_t>(s.m_nBaudRate);
    state.line.cParity = s.m_cParity;
    state.line.nDataBits = s.m_nDataBits;
    state.line.nStopBits = s.m_nStopBits;
    state.llLineEvents = GetLineEvents(nInterface);
    const ComReaderThread* pReader = (nInterface == 1 ? m_pReader1 : m_pReader2).get();
    if (pReader == nullptr) {
        state.eState = m_bLoadedCapture ? CPortState::Loaded : CPortState::Closed;
        if (!m_bLoadedCapture && !m_strBadLineSetting.empty()) {
            state.eState = CPortState::Failed;
            state.strReason = BadLineSettingText();
        }
        return state;
    }
    // The flags are the reader's atomics; its device path and error are kept
    // under the port's own lock, so this is safe while the reader runs.
    state.strDevice = pReader->GetDevicePath();
    if (pReader->IsActive() && pReader->IsDeviceGone()) {
        state.eState = CPortState::Gone;
        state.strReason = VanishedText(state.nPort, state.strDevice);
    } else if (pReader->IsActive()) {
        state.eState = CPortState::Open;
    } else if (pReader->GetLastError() != 0) {
        state.eState = CPortState::Failed;
        state.strReason = OpenFailureText(*pReader);
    }
    // Otherwise made but not opened yet: a start in progress, still Closed.
    return state;
}

// ---------------------------------------------------------------- intake

void CCaptureControl::OnReceivedChar(const ReceivedChar& item) {
    if (m_bEndWithBuffer && m_nCount >= m_nBufferSize)
        m_bEnded = true;
    if (m_bEnded)
        return;
    if (m_nCount >= m_nBufferSize)
        OnBufferFull();
    m_record.port = item.port;
    m_record.value = static_cast<int16_t>(item.value);
    m_record.sinceStart = item.timestamp;
    ProcessRecord(m_record);
    if (item.value > 255 && item.value != VALUE_BREAK)
        ReportLineError(item.value, item.port);
}

int CCaptureControl::CurrentDisplayMode() const {
    const int nMode = DisplayModeFromWord(m_pSettings->m_strDisplay);
    // Not one of the three words: the records render as plain hex, the
    // mode the program starts with.
    return nMode >= 0 ? nMode : DISPLAY_HEX;
}

void CCaptureControl::StoreRecord(ComRecord& record) {
    // Only a start window longer than the buffer reaches this with a full
    // buffer; it is then handled like any full buffer.
    if (m_nCount >= m_nBufferSize)
        OnBufferFull();
    m_bBusy = true;
    const int64_t llRaw = record.sinceStart;
    if (record.port == static_cast<uint8_t>(m_pSettings->m_nFirstPort)) {
        record.sinceStart = llRaw - m_llStart1;
        record.delta = llRaw - m_llLast1;
        m_llLast1 = llRaw;
    } else {
        record.sinceStart = llRaw - m_llStart2;
        record.delta = llRaw - m_llLast2;
        m_llLast2 = llRaw;
    }
    // Every line event's value lies above the bytes: a received byte, the
    // bulk of all records, costs no look-up.
    if (record.value > 255 && IsLineEvent(record.value))
        ++(record.port == static_cast<uint8_t>(m_pSettings->m_nFirstPort) ? m_llLineEvents1
                                                                          : m_llLineEvents2);
    record.firstPort = static_cast<uint8_t>(m_pSettings->m_nFirstPort);
    record.secondPort = static_cast<uint8_t>(m_pSettings->m_nSecondPort);
    record.displayMode = static_cast<uint8_t>(CurrentDisplayMode());
    record.timeBase = static_cast<uint8_t>(m_pSettings->m_nTimeBase);
    record.index = m_nCount;
    m_pCurrent[m_nCount] = record;
    ++m_nCount;
    m_bBusy = false;
}

void CCaptureControl::ShowPending() {
    if (m_nShown >= m_nCount)
        return;
    m_pDisplay = m_pCurrent;
    m_llDisplayGeneration = m_llGeneration;
    OnShowRecords(m_nShown, m_nCount - 1);
}

void CCaptureControl::OnBufferFull() {
    m_bForceRefresh = true;
    // Only what the view does not show yet; a buffer shown to the end adds
    // nothing.
    ShowPending();
    LogLeavingRecords(m_nLogBacklogLimit);
    SwapBuffers();
}

void CCaptureControl::SetLoadedCount(int nCount) {
    m_nCount = std::clamp(nCount, 0, m_nBufferSize);
    m_nLogged = m_nCount;
    m_bLoadedCapture = true;
    m_llLineEvents1 = m_llLineEvents2 = 0;
    for (const ComRecord& record : std::span<const ComRecord>(m_pCurrent, size_t(m_nCount))) {
        if (IsLineEvent(record.value))
            ++(record.port == record.firstPort ? m_llLineEvents1 : m_llLineEvents2);
    }
}

void CCaptureControl::SwapBuffers() {
    m_pCurrent = (m_pCurrent == m_pBuffer1.get()) ? m_pBuffer2.get() : m_pBuffer1.get();
    EmptyCurrentBuffer();
}

void CCaptureControl::EmptyCurrentBuffer() {
    m_nCount = 0;
    m_nShown = 0;
    m_nLogged = 0;
    ++m_llGeneration;
}

void CCaptureControl::OnCaptureSaved() {
    if (IsCaptureStopped() || (!m_pReader1 && !m_pReader2)) {
        UpdateCaptureState();
        return;
    }
    // As at a buffer swap: the view gets what it still lacks, the log what
    // it is to have, and intake goes on at index 0.
    ShowPending();
    LogLeavingRecords(m_nLogBacklogLimit);
    EmptyCurrentBuffer();
}

void CCaptureControl::ReportLineError(int nValue, int nPort) {
    if (nValue == VALUE_IO_ERROR) {
        ReportVanishedDevice(nPort);
        return;
    }
    // One open box per kind: a noisy line would otherwise stack a nested
    // message loop per event until the stack runs out. The events are
    // stored and shown all the same.
    bool* pOpen;
    int nStringId;
    if (nValue == VALUE_OVERRUN) {
        pOpen = &m_bOverrunBoxOpen;
        nStringId = IDS_OVERRUN;
    } else if (nValue == VALUE_RX_OVERFLOW) {
        pOpen = &m_bOverflowBoxOpen;
        nStringId = IDS_RX_OVERFLOW;
    } else {
        return;
    }
    if (*pOpen)
        return;
    *pOpen = true;
    m_host.ShowMessage(nStringId);
    *pOpen = false;
}

void CCaptureControl::SaveSettings() {
    if (m_pSettings)
        m_pSettings->Save();
}

// ---------------------------------------------------------------- trigger

void CCaptureControl::LoadTriggerSequences() {
    if (m_pSettings->m_bTriggerEnabled != 1)
        return;
    m_trigger.LoadSequences(m_pSettings->m_strStartSeq, m_pSettings->m_strStopSeq);
}

void CCaptureControl::ResetTrigger() {
    m_bEnded = false;
    m_trigger.Reset();
}

void CCaptureControl::ProcessRecord(ComRecord& record) {
    const CSettings& s = *m_pSettings;
    const CTrigger::EAction eAction =
        m_trigger.Step(record, s.m_bTriggerEnabled == 1, s.m_nTriggerPort);
    switch (eAction) {
    case CTrigger::EAction::Drop:
        return;
    case CTrigger::EAction::Store:
        StoreRecord(record);
        return;
    case CTrigger::EAction::Start:
    case CTrigger::EAction::StartAndStop: {
        SwapBuffers();
        OnClearView(false);
        // The start records become the first records of the new capture,
        // oldest first.
        const int nStart = m_trigger.GetStartCount();
        for (int k = 0; k < nStart; ++k) {
            ComRecord startRecord = m_trigger.GetStartRecord(k);
            StoreRecord(startRecord);
        }
        if (eAction == CTrigger::EAction::Start)
            return;
        break;
    }
    case CTrigger::EAction::StoreAndStop:
        StoreRecord(record);
        break;
    }
    // The stop sequence matched, and the trigger already counts as stopped.
    // That changes nothing for the record just stored: OnReceivedChar made
    // room for it, so no buffer fills (and is logged as part of the capture
    // or not) while it is stored.
    if (m_bEndWithBuffer)
        m_bEnded = true;
    m_bForceRefresh = true;
    if (s.m_bLoggingEnable == 1 && s.m_bLogOnTrigger == 1)
        StartLogWriter(m_nCount, m_nLogBacklogLimit);
}

// ---------------------------------------------------------------- refresh

void CCaptureControl::OnTimer() {
    if (m_bInTimer)
        return;
    m_bInTimer = true;
    CheckRefresh();
    m_bInTimer = false;
    // Its box runs a nested loop, in which the ticks must go on refreshing.
    ReportNotLogged();
}

void CCaptureControl::CheckRefresh() {
    if (m_nCount <= 0 || m_nShown >= m_nCount)
        return;
    m_bBusy = true;
    const CSettings& s = *m_pSettings;
    if (s.m_nDataDisplay == 1) {
        RefreshViews(m_nShown, m_nShown);
        m_bBusy = false;
        return;
    }
    bool bQuiet = false;
    if (s.m_nRefreshMs > 0) {
        const int64_t llElapsed = GetTimeStamp() - m_llCaptureStart;
        const int64_t llLast = m_pCurrent[m_nCount - 1].sinceStart;
        const double dFrequency = static_cast<double>(m_llFrequency);
        const auto msLast = static_cast<int64_t>(static_cast<double>(llLast) / dFrequency * 1000.0);
        const auto msNow =
            static_cast<int64_t>(static_cast<double>(llElapsed) / dFrequency * 1000.0);
        bQuiet = msLast + s.m_nRefreshMs < msNow;
    }
    // A forced refresh that finds the buffer locked waits for the next
    // tick: it may be the only one the last records of a line get.
    if ((m_bForceRefresh || bQuiet ||
         (s.m_nRefreshChars > 0 && m_nCount - m_nShown > s.m_nRefreshChars)) &&
        RefreshViews(m_nShown, m_nCount - 1))
        m_bForceRefresh = false;
    m_bBusy = false;
}

bool CCaptureControl::RefreshViews(int nFirst, int nLast) {
    if (!m_pRefresher) // closed, or not yet created
        return false;
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    m_host.UpdateStatusBar();
    m_pDisplay = m_pCurrent;
    m_llDisplayGeneration = m_llGeneration;
    m_pRefresher->SetRange(nFirst, nLast);
    m_pRefresher->Resume();
    return true;
}

void CCaptureControl::OnShowRecords(int nFirst, int nLast) {
    (void)nFirst;
    // A range from before the last swap or restart belongs to a buffer
    // whose pending records were shown when it was left.
    if (m_llDisplayGeneration != m_llGeneration || m_pDisplay != m_pCurrent)
        return;
    // The view continues where it stopped, whatever the range says, and
    // never past what the buffer holds.
    const int nEnd = std::min(nLast, m_nCount - 1);
    if (nEnd < m_nShown)
        return;
    const int nFrom = m_nShown;
    m_host.AppendRecords(m_pDisplay + nFrom, nEnd - nFrom + 1);
    m_nShown = nEnd + 1;
}

void CCaptureControl::OnUpdateView() {
    m_host.ScrollToEnd();
}

void CCaptureControl::OnClearView(bool bKeep) {
    m_host.ClearView(bKeep);
}

void CCaptureControl::RefillView() {
    m_nShown = 0;
    if (m_nCount > 0)
        m_host.AppendRecords(m_pCurrent, m_nCount);
    m_nShown = m_nCount;
    m_host.ScrollToEnd();
}

// ---------------------------------------------------------------- logging

bool CCaptureControl::LogsLeavingRecords() const {
    const CSettings& s = *m_pSettings;
    // A triggered capture longer than a buffer is logged buffer by buffer,
    // so the stop match completes one unbroken log from the start match on.
    const bool bTriggeredCapture =
        s.m_bTriggerEnabled == 1 && m_trigger.IsCapturing() && s.m_bLogOnTrigger == 1;
    return s.m_bLoggingEnable == 1 && (s.m_bLogOnOverflow == 1 || bTriggeredCapture);
}

void CCaptureControl::LogLeavingRecords(int nBacklogLimit) {
    if (LogsLeavingRecords())
        StartLogWriter(m_nCount, nBacklogLimit);
}

void CCaptureControl::StartLogWriter(int nCount, int nBacklogLimit) {
    // A request starts where the last one of this buffer ended, so a stop
    // followed by a full buffer logs no record twice.
    const int nFrom = m_nLogged;
    if (nCount <= nFrom)
        return;
    // Records turned away are counted as not logged, and not offered again.
    m_nLogged = nCount;
    m_pLogBuffer = m_pCurrent;
    if (!m_pLogWriter) {
        m_pLogWriter = std::make_unique<CLogWriterThread>(
            m_llFrequency, [this](const std::string& strFileName, int nError) {
                m_host.PostToUi(
                    [this, strFileName, nError] { ReportLogFailure(strFileName, nError); });
            });
        m_pLogWriter->Start(THREAD_PRIORITY_LOWEST);
    }
    // The writer gets its own copy, so the buffer may be reused at once,
    // and requests are written one after the other in the order given.
    if (m_pLogWriter->Enqueue(m_pSettings->GetLogFilePath(), m_pCurrent + nFrom, nCount - nFrom,
                              nBacklogLimit)) {
        if (m_llNotLogged > 0)
            m_bNotLoggedDue = true;
    } else {
        m_llNotLogged += nCount - nFrom;
    }
}

void CCaptureControl::ReportNotLogged() {
    if (m_llNotLogged <= 0 || m_bNotLoggedBoxOpen)
        return;
    // One message when the writer has caught up, naming all records turned
    // away since the last message.
    if (!m_bNotLoggedDue && m_pLogWriter && m_pLogWriter->PendingRecords() > 0)
        return;
    const int64_t nNotLogged = m_llNotLogged;
    m_llNotLogged = 0;
    m_bNotLoggedDue = false;
    const std::string strText =
        FormatMessageText(m_host.LoadString(IDS_LOG_RECORDS_DROPPED), {std::to_string(nNotLogged)});
    m_bNotLoggedBoxOpen = true;
    m_host.ShowMessageText(strText);
    m_bNotLoggedBoxOpen = false;
}

void CCaptureControl::ReportLogFailure(const std::string& strFileName, int nError) {
    // The capture goes on; a second failure while the box is open is the
    // same story told again.
    if (m_bLogFailureBoxOpen)
        return;
    m_bLogFailureBoxOpen = true;
    m_host.ShowMessageText(
        FormatMessageText(m_host.LoadString(IDS_LOG_WRITE_FAILED),
                          {strFileName, SystemReason(static_cast<uint32_t>(nError), true)}));
    m_bLogFailureBoxOpen = false;
}

void CCaptureControl::FinishLogWriter() {
    if (!m_pLogWriter)
        return;
    m_pLogWriter->WaitUntilWritten();
    m_pLogWriter.reset();
}

// ---------------------------------------------------------------- closing

void CCaptureControl::StopRefresher() {
    m_refreshSend.Close();
    m_pRefresher.reset();
}

void CCaptureControl::OnClose() {
    ClosePorts();
    // The log holds the whole session: the records that never filled a
    // buffer go there too.
    LogLeavingRecords(kNoBacklogLimit);
    m_readerIntake.Close();
    if (m_nTimerId != 0) {
        m_host.StopTimer();
        m_nTimerId = 0;
    }
    FinishLogWriter();
    StopRefresher();
}

void CCaptureControl::OnClearCapture() {
    ClearCapture(true);
}

void CCaptureControl::ClearCapture(bool bUpdateStatusBar) {
    DiscardCapture();
    if (bUpdateStatusBar)
        m_host.UpdateStatusBar();
    UpdateCaptureState();
}

void CCaptureControl::DiscardCapture() {
    StopReaders();
    if (LogsLeavingRecords()) {
        // What the readers posted before they stopped was received before
        // the capture was discarded: the log gets it with the rest.
        DrainIntake();
        LogLeavingRecords(kNoBacklogLimit);
    } else {
        // The capture is discarded, and with it what the readers had posted.
        m_readerIntake.Drop();
    }
    OnClearView(false);
    m_nCount = 0;
    m_nShown = 0;
    m_nLogged = 0;
    m_bLoadedCapture = false;
    m_llLineEvents1 = m_llLineEvents2 = 0;
    ResetTrigger();
    FinishLogWriter();
    AllocateBuffers();
}
