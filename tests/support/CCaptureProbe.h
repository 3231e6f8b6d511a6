/*
 * Binds every member to the matching field of one controller when it is constructed and copies
 * nothing, so a value the controller changes later is seen here at once. The binding lasts for the
 * probe's whole life, and the controller must outlive the probe.
 */
#pragma once
#include "core/CCaptureControl.h"

// The capture controller's private state for tests, under the names the
// design gives it: references into one controller (its trigger's state
// included), so a test reads and sets exactly what the controller itself
// uses.
class CCaptureProbe {
  public:
    explicit CCaptureProbe(CCaptureControl& capture)
        : m_pSettings(capture.m_pSettings), m_pBuffer1(capture.m_pBuffer1),
          m_pBuffer2(capture.m_pBuffer2), m_nBufferSize(capture.m_nBufferSize),
          m_pCurrent(capture.m_pCurrent), m_pLogBuffer(capture.m_pLogBuffer),
          m_nCount(capture.m_nCount), m_nShown(capture.m_nShown),
          m_bForceRefresh(capture.m_bForceRefresh), m_pReader1(capture.m_pReader1),
          m_pReader2(capture.m_pReader2), m_pLogWriter(capture.m_pLogWriter),
          m_llCaptureStart(capture.m_llCaptureStart), m_llStart1(capture.m_llStart1),
          m_llStart2(capture.m_llStart2), m_llLast1(capture.m_llLast1),
          m_llLast2(capture.m_llLast2), m_start(capture.m_trigger.m_start),
          m_stop(capture.m_trigger.m_stop), m_bCapturing(capture.m_trigger.m_bCapturing),
          m_bTriggerStopped(capture.m_trigger.m_bTriggerStopped),
          m_nLogBacklogLimit(capture.m_nLogBacklogLimit) {}

    // Refers to the controller's own smart pointer: resetting it here destroys the object the
    // controller uses.
    std::unique_ptr<CSettings>& m_pSettings;
    CRecordBuffer& m_pBuffer1;
    CRecordBuffer& m_pBuffer2;
    int& m_nBufferSize;
    // A reference to the pointer itself, so it still holds when the controller points elsewhere,
    // and assigning to it moves the controller's pointer.
    ComRecord*& m_pCurrent;
    ComRecord*& m_pLogBuffer;
    int& m_nCount;
    int& m_nShown;
    bool& m_bForceRefresh;
    std::unique_ptr<ComReaderThread>& m_pReader1;
    std::unique_ptr<ComReaderThread>& m_pReader2;
    std::unique_ptr<CLogWriterThread>& m_pLogWriter;
    int64_t& m_llCaptureStart;
    int64_t& m_llStart1;
    int64_t& m_llStart2;
    int64_t& m_llLast1;
    int64_t& m_llLast2;
    STriggerWindow& m_start;
    STriggerWindow& m_stop;
    bool& m_bCapturing;
    bool& m_bTriggerStopped;
    int& m_nLogBacklogLimit;
};
