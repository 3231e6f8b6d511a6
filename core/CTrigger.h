#pragma once
#include "core/TriggerWindow.h"
#include "records/ComRecord.h"

#include <string>

// The trigger's decision for each record: a capture starts when the start
// sequence appears on the trigger port and ends when the stop sequence does.
// While it waits, only the trigger port's line events are kept; while it
// captures, both ports are.
class CTrigger {
  public:
    enum class EAction {
        Drop,         // not stored
        Store,        // stored
        Start,        // a capture begins in a fresh buffer with the start records
        StoreAndStop, // stored; the stop sequence matched, the capture ends
        StartAndStop, // Start, and the start record alone already matched the stop
    };

    // Parses both sequences (normalising the texts in place); an empty
    // sequence leaves its window as it was.
    void LoadSequences(std::string& strStart, std::string& strStop);
    // Waits for the start sequence again: both windows empty, neither
    // capturing nor stopped.
    void Reset();

    // What to do with a record; nTriggerPort is the port the sequences are
    // looked for on. With the trigger off every record is stored.
    EAction Step(const ComRecord& record, bool bEnabled, int nTriggerPort) {
        if (!bEnabled)
            return EAction::Store;
        if (record.port != nTriggerPort)
            return m_bCapturing ? EAction::Store : EAction::Drop;
        if (record.value > 255)
            return EAction::Store;
        return m_bCapturing ? StepStop(record) : StepStart(record);
    }

    // After Start: the records the capture begins with, oldest first: the
    // start sequence as received or, for an empty start sequence, the
    // character of the trigger port that started it, which is traffic too.
    int GetStartCount() const { return m_start.m_nLen > 0 ? m_start.m_nFill : 1; }
    const ComRecord& GetStartRecord(int k) const {
        return m_start.m_nLen > 0 ? m_start.Record(k) : m_firstRecord;
    }

    bool IsCapturing() const { return m_bCapturing; }

  private:
    // Tests read and set the state below through it.
    friend class CCaptureProbe;

    EAction StepStart(const ComRecord& record);
    EAction StepStop(const ComRecord& record);

    STriggerWindow m_start;
    STriggerWindow m_stop;
    // The record an empty start sequence started on.
    ComRecord m_firstRecord;
    bool m_bCapturing = false;
    // The stop sequence ended the last capture; an empty start sequence
    // starts only once until the next reset.
    bool m_bTriggerStopped = false;
};

// Inline like Step, so a record costs no more calls than the window steps.
inline CTrigger::EAction CTrigger::StepStart(const ComRecord& record) {
    m_stop.m_nFill = 0;
    if (m_start.m_nLen > 0) {
        if (!TriggerWindowStep(m_start, record))
            return EAction::Drop;
    } else if (m_bTriggerStopped) {
        return EAction::Drop;
    } else {
        // The record is the capture's first, so it is the first the stop
        // sequence is looked for in as well.
        m_firstRecord = record;
        m_bCapturing = true;
        return StepStop(record) == EAction::StoreAndStop ? EAction::StartAndStop : EAction::Start;
    }
    m_bCapturing = true;
    return EAction::Start;
}

inline CTrigger::EAction CTrigger::StepStop(const ComRecord& record) {
    m_start.m_nFill = 0;
    if (m_stop.m_nLen <= 0)
        return EAction::Store;
    const bool bMatch = TriggerWindowStep(m_stop, record);
    m_bCapturing = !bMatch;
    m_bTriggerStopped = bMatch;
    return bMatch ? EAction::StoreAndStop : EAction::Store;
}
