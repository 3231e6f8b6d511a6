#include "core/CTrigger.h"

void CTrigger::LoadSequences(std::string& strStart, std::string& strStop) {
    m_start.SetSequence(strStart);
    m_stop.SetSequence(strStop);
}

void CTrigger::Reset() {
    m_start.m_nFill = 0;
    m_stop.m_nFill = 0;
    m_bCapturing = false;
    m_bTriggerStopped = false;
}

CTrigger::EAction CTrigger::StepStart(const ComRecord& record) {
    m_stop.m_nFill = 0;
    if (m_start.m_nLen > 0) {
        if (!TriggerWindowStep(m_start, record))
            return EAction::Drop;
    } else if (m_bTriggerStopped) {
        return EAction::Drop;
    }
    m_bCapturing = true;
    return EAction::Start;
}

CTrigger::EAction CTrigger::StepStop(const ComRecord& record) {
    m_start.m_nFill = 0;
    if (m_stop.m_nLen <= 0)
        return EAction::Store;
    const bool bMatch = TriggerWindowStep(m_stop, record);
    m_bCapturing = !bMatch;
    m_bTriggerStopped = bMatch;
    return bMatch ? EAction::StoreAndStop : EAction::Store;
}
