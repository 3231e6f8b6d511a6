#include "core/TriggerWindow.h"

#include "core/TriggerSequence.h"

void STriggerWindow::SetSequence(std::string& strText) {
    m_pBytes = ParseSequence(strText, m_nLen);
    if (m_nLen > 0) {
        m_pWindow = std::make_unique<ComRecord[]>(static_cast<size_t>(m_nLen));
        m_nFill = 0;
    }
}

bool TriggerWindowStep(STriggerWindow& window, const ComRecord& record) {
    const int nLength = window.m_nLen;
    ComRecord* pWindow = window.m_pWindow.get();
    const uint8_t* pSequence = window.m_pBytes.get();
    if (nLength <= 0 || pWindow == nullptr || pSequence == nullptr)
        return false;
    int& nFill = window.m_nFill;
    int& nHead = window.m_nHead;
    if (nFill < nLength) {
        if (nFill == 0)
            nHead = 0;
        pWindow[(nHead + nFill) % nLength] = record;
        ++nFill;
        if (nFill < nLength)
            return false;
    } else {
        // The oldest record gives way; the slot it held takes the newest.
        pWindow[nHead] = record;
        nHead = (nHead + 1) % nLength;
    }
    // The newest record decides most often, so it is looked at first.
    if (record.value != pSequence[nLength - 1])
        return false;
    for (int k = 0; k < nLength - 1; ++k) {
        if (window.Record(k).value != pSequence[k])
            return false;
    }
    return true;
}
