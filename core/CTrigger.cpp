/*
 * Passes the start and stop sequences to their windows and returns the trigger to waiting.
 */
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
