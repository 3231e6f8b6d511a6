/*
 * Turns capture records into pairs of text lines, one line per port, and hands a text widget the
 * difference since its last update. AppendRecords extends the current pair and moves a full one
 * into the history. ShowText trims the history and fixes what is to be visible; records added
 * later stay out of sight until it runs again. TakeUpdate then converts that state to widget text,
 * where a CR LF is a single line feed.
 */
#include "ui/ComEditText.h"

#include "render/ValueFormat.h"

#include <cstdio>

namespace {

// Widget characters that the first nCount characters of strText account for
// in its widget text. A CR LF counts once; one split by nCount counts as a
// whole, since the line feed left behind is dropped from the rest's widget
// text. A line feed at the very start is not shown and counts nothing.
size_t WidgetLengthOfPrefix(const std::string& strText, size_t nCount) {
    size_t nLength = 0;
    size_t i = (nCount > 0 && strText[0] == '\n') ? 1 : 0;
    while (i < nCount) {
        // The look-ahead goes by the whole text, not nCount: for "ab\r\ncd" and nCount 3, i runs
        // 0, 1, 2, 4 and the result is 3.
        if (strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n') {
            i += 2;
        } else {
            ++i;
        }
        ++nLength;
    }
    return nLength;
}

} // namespace

std::string ComEditText::PortLabel(int nPort) {
    char szLabel[16];
    std::snprintf(szLabel, sizeof szLabel, "Com %d: ", nPort);
    return szLabel;
}

void ComEditText::StartLines(const ComRecord& record) {
    m_strLine1 = PortLabel(record.firstPort);
    m_strLine2 = PortLabel(record.secondPort);
}

void ComEditText::ClearView(bool bKeepText) {
    m_bControlEmpty = true;
    m_nShownHistory = 0;
    m_strShownLines.clear();
    m_nCaret = 0;
    if (!bKeepText) {
        m_strHistory.clear();
        m_strLine1.clear();
        m_strLine2.clear();
    }
    m_bWidgetStale = true;
    m_bUpdatePending = true;
}

void ComEditText::AppendRecords(const ComRecord* pRecords, int nCount) {
    for (int i = 0; i < nCount; ++i) {
        const ComRecord& record = pRecords[i];
        const std::string strValue = FormatValue(record.displayMode, record.value);
        const auto nValue = static_cast<long long>(strValue.size());

        if (m_bControlEmpty || (m_strLine1.empty() && m_strLine2.empty())) {
            StartLines(record);
            // Runs before the value is added, so only the labels show at first; it also clears
            // m_bControlEmpty, or the next record would start the lines over.
            ShowText();
        } else if (static_cast<long long>(m_strLine1.size()) + nValue >= m_nLineChars ||
                   static_cast<long long>(m_strLine2.size()) + nValue >= m_nLineChars) {
            // Reaching the limit is enough to wrap: a 7 character label and a 3 character value do
            // so at a limit of 10. The value then goes into the new pair unchecked, so an overlong
            // one is not split. The 6 covers three CR LF.
            m_strHistory.reserve(m_strHistory.size() + m_strLine1.size() + m_strLine2.size() + 6);
            m_strHistory += m_strLine1;
            m_strHistory += "\r\n";
            m_strHistory += m_strLine2;
            m_strHistory += "\r\n\r\n";
            StartLines(record);
        }

        // Both lines grow by the same count, which keeps the ports' values aligned in capture
        // order while the labels are equally long.
        if (record.port == record.firstPort) {
            m_strLine1 += strValue;
            m_strLine2.append(strValue.size(), ' ');
        } else {
            m_strLine2 += strValue;
            m_strLine1.append(strValue.size(), ' ');
        }
    }
}

// Leaves m_nShownHistory counting from the old start, so the caller must set it again, as ShowText
// does.
void ComEditText::CutHistory(size_t nCount) {
    if (nCount == 0) {
        return;
    }
    if (!m_bWidgetStale) {
        if (nCount >= m_nWidgetHistory) {
            // Nothing the widget shows survives: it gets the whole text anew.
            m_bWidgetStale = true;
        } else {
            // Adds up, since several cuts can come before the next TakeUpdate, and has to measure
            // the prefix before it is erased.
            m_nWidgetFront += WidgetLengthOfPrefix(m_strHistory, nCount);
            m_nWidgetHistory -= nCount;
        }
    }
    m_strHistory.erase(0, nCount);
}

void ComEditText::ShowText() {
    const size_t nHistory = m_strHistory.size();
    const size_t nLines = m_strLine1.size() + m_strLine2.size();
    if (nHistory + nLines + 2 >= kTextLimit) {
        // Keep the newest kTextKept - A - B characters of the history,
        // wherever in a block or line that count begins.
        const size_t nKeep = nLines < kTextKept ? kTextKept - nLines : 0;
        // Without this test the unsigned difference would wrap round when the history is already
        // short enough.
        if (nKeep < nHistory) {
            CutHistory(nHistory - nKeep);
        }
    }

    m_bControlEmpty = false;
    // Taken after the cut, which shifts all positions. The lines are copied because AppendRecords
    // goes on changing them.
    m_nShownHistory = m_strHistory.size();
    m_strShownLines.clear();
    m_strShownLines.reserve(nLines + 2);
    m_strShownLines += m_strLine1;
    m_strShownLines += "\r\n";
    m_strShownLines += m_strLine2;
    m_nCaret = m_nShownHistory + m_strShownLines.size();
    m_bUpdatePending = true;
}

std::string ComEditText::GetControlText() const {
    if (m_bControlEmpty) {
        return {};
    }
    return m_strHistory.substr(0, m_nShownHistory) + m_strShownLines;
}

std::string ComEditText::ToWidgetText(const std::string& strText, size_t nBegin, size_t nEnd) {
    std::string strResult;
    strResult.reserve(nEnd - nBegin);
    size_t i = nBegin;
    if (i == 0 && i < nEnd && strText[0] == '\n') {
        ++i;
    }
    while (i < nEnd) {
        if (strText[i] == '\r' && i + 1 < nEnd && strText[i + 1] == '\n') {
            strResult.push_back('\n');
            i += 2;
        } else {
            strResult.push_back(strText[i]);
            ++i;
        }
    }
    return strResult;
}

ComEditText::CUpdate ComEditText::TakeUpdate() {
    CUpdate update;
    if (!m_bUpdatePending) {
        return update;
    }
    update.bChanged = true;
    m_bUpdatePending = false;

    if (m_bControlEmpty) {
        update.bReset = true;
        m_bWidgetStale = false;
        m_nWidgetFront = 0;
        m_nWidgetHistory = 0;
        m_nWidgetLines = 0;
        return update;
    }

    const std::string strLines = ToWidgetText(m_strShownLines, 0, m_strShownLines.size());
    if (m_bWidgetStale) {
        update.bReset = true;
        update.strAppend = ToWidgetText(m_strHistory, 0, m_nShownHistory);
    } else {
        update.nRemoveFront = static_cast<int>(m_nWidgetFront);
        // The old lines are replaced whole: "Com 1: " and "Com 2: " make 16 characters here but 15
        // in the widget, so 15 are removed.
        update.nRemoveBack = static_cast<int>(m_nWidgetLines);
        // m_nWidgetHistory marks the end of a complete block, so no CR LF is split between two
        // updates.
        update.strAppend = ToWidgetText(m_strHistory, m_nWidgetHistory, m_nShownHistory);
    }
    update.strAppend += strLines;

    m_bWidgetStale = false;
    m_nWidgetFront = 0;
    m_nWidgetHistory = m_nShownHistory;
    m_nWidgetLines = strLines.size();
    return update;
}
