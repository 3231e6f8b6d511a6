#include "core/TriggerWindow.h"

bool TriggerWindowStep(ComRecord* pWindow, int nLength, int& nFill, int& nHead,
                       const ComRecord& record, const uint8_t* pSequence) {
    if (nLength <= 0 || pWindow == nullptr || pSequence == nullptr)
        return false;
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
        if (pWindow[(nHead + k) % nLength].value != pSequence[k])
            return false;
    }
    return true;
}
