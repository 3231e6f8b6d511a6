#pragma once
#include "records/ComRecord.h"

#include <cstdint>
#include <memory>
#include <string>

// One trigger sequence (start or stop) and the window of the trigger port's
// newest records it is compared with: a ring of m_nLen records whose oldest
// is at m_nHead. Setting m_nFill to 0 empties the window; m_nHead needs no
// reset then.
struct STriggerWindow {
    std::unique_ptr<uint8_t[]> m_pBytes; // the sequence
    int m_nLen = 0;
    std::unique_ptr<ComRecord[]> m_pWindow;
    int m_nFill = 0;
    int m_nHead = 0;

    // Parses strText (normalised in place) into the sequence. A sequence
    // that became empty leaves the window as it was; it is not used then.
    void SetSequence(std::string& strText);
    // The k-th record of a window, the oldest first.
    const ComRecord& Record(int k) const { return m_pWindow[(m_nHead + k) % m_nLen]; }
};

// One step of a trigger window with the newest record of the trigger port.
// The window is compared with the sequence as soon as it is full, so a
// sequence that is exactly the first characters after the window was emptied
// is recognised. Returns true when the window, oldest first, equals the
// sequence.
bool TriggerWindowStep(STriggerWindow& window, const ComRecord& record);
