#include "ui/views/ComEditText.h"

#include "render/ValueFormat.h"

#include <algorithm>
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
    m_blocks.push_back(CBlock{m_llClosedWidget, 0, m_strLine1.size(), m_strLine2.size()});
    m_bBlockOpen = true;
}

void ComEditText::CloseBlock() {
    if (m_bBlockOpen) {
        m_blocks.back().nLine1 = m_strLine1.size();
        m_bBlockOpen = false;
    }
    // In the widget a block is its two lines and two line feeds after each
    // but the second's first.
    m_llClosedWidget += static_cast<int64_t>(m_strLine1.size() + 1 + m_strLine2.size() + 2);
}

void ComEditText::DropOpenBlock() {
    // Lines started afresh without being closed: what they held is gone.
    if (!m_bBlockOpen)
        return;
    const uint64_t nBlock = m_llFirstBlock + m_blocks.size() - 1;
    size_t nEnd = m_places.size();
    while (nEnd > m_nFirstPlace && m_places[nEnd - 1].nBlock == nBlock)
        --nEnd;
    m_places.resize(nEnd);
    m_records.resize(nEnd);
    m_blocks.pop_back();
    m_bBlockOpen = false;
}

void ComEditText::ForgetPlaces() {
    m_records.clear();
    m_places.clear();
    m_nFirstPlace = 0;
    m_llFirstBlock += m_blocks.size();
    m_blocks.clear();
    m_bBlockOpen = false;
    m_llClosedWidget = 0;
    m_llCutWidget = 0;
}

void ComEditText::DropPlacesBefore(size_t nPlace) {
    m_llDropped += nPlace - m_nFirstPlace;
    m_nFirstPlace = nPlace;
    const uint64_t nFirstBlock =
        m_nFirstPlace < m_places.size() ? m_places[m_nFirstPlace].nBlock : m_llFirstBlock;
    // The open block stays even without records: new ones go into it.
    while (nFirstBlock > m_llFirstBlock && m_blocks.size() > 1) {
        m_blocks.pop_front();
        ++m_llFirstBlock;
    }
    // Compacted once the dead front outweighs the rest, so dropping stays
    // cheap per record.
    if (m_nFirstPlace > 4096 && m_nFirstPlace * 2 > m_places.size()) {
        m_places.erase(m_places.begin(), m_places.begin() + static_cast<ptrdiff_t>(m_nFirstPlace));
        m_records.erase(m_records.begin(),
                        m_records.begin() + static_cast<ptrdiff_t>(m_nFirstPlace));
        m_nFirstPlace = 0;
    }
}

std::span<const ComRecord> ComEditText::GetRecords() const {
    // An emptied control shows no record, whatever text it keeps.
    if (m_bControlEmpty)
        return {};
    return std::span<const ComRecord>(m_records).subspan(m_nFirstPlace);
}

int64_t ComEditText::GetBlockPosition(size_t i) const {
    const CPlace& place = m_places[m_nFirstPlace + i];
    return m_blocks[place.nBlock - m_llFirstBlock].llStart - m_llCutWidget;
}

int64_t ComEditText::GetWidgetPosition(size_t i) const {
    const CPlace& place = m_places[m_nFirstPlace + i];
    const size_t nBlock = place.nBlock - m_llFirstBlock;
    const bool bOpen = m_bBlockOpen && nBlock + 1 == m_blocks.size();
    const size_t nLine1 = bOpen ? m_strLine1.size() : m_blocks[nBlock].nLine1;
    return m_blocks[nBlock].llStart - m_llCutWidget +
           (place.bLine2 ? static_cast<int64_t>(nLine1) + 1 : 0) + place.nColumn;
}

std::pair<uint64_t, int64_t> ComEditText::TimeColumn(int64_t nPosition) const {
    const int64_t llAt = nPosition + m_llCutWidget;
    const auto it = std::upper_bound(
        m_blocks.begin(), m_blocks.end(), llAt,
        [](int64_t llValue, const CBlock& block) { return llValue < block.llStart; });
    if (it == m_blocks.begin())
        return {m_llFirstBlock, 0};
    const CBlock& block = *(it - 1);
    const auto nBlock = static_cast<size_t>(it - 1 - m_blocks.begin());
    const bool bOpen = m_bBlockOpen && nBlock + 1 == m_blocks.size();
    const auto nLine1 = static_cast<int64_t>(bOpen ? m_strLine1.size() : block.nLine1);
    const int64_t nOffset = llAt - block.llStart;
    // Past the second line (the empty line after a block) is past every
    // column of the block.
    const int64_t nColumn = nOffset < nLine1
                                ? nOffset - static_cast<int64_t>(block.nLabel1)
                                : nOffset - nLine1 - 1 - static_cast<int64_t>(block.nLabel2);
    return {m_llFirstBlock + nBlock, nColumn};
}

int64_t ComEditText::TimeColumnOf(size_t i) const {
    const CPlace& place = m_places[m_nFirstPlace + i];
    const CBlock& block = m_blocks[place.nBlock - m_llFirstBlock];
    return static_cast<int64_t>(place.nColumn) -
           static_cast<int64_t>(place.bLine2 ? block.nLabel2 : block.nLabel1);
}

std::vector<int> ComEditText::GetRecordsIn(int64_t nBegin, int64_t nEnd) const {
    std::vector<int> positions;
    if (nEnd <= nBegin)
        return positions;
    // A drag from the second line up to the first runs backwards in the
    // text but forwards in time: the ends are taken in time order.
    auto [nFirstBlock, nFirstColumn] = TimeColumn(nBegin);
    auto [nLastBlock, nLastColumn] = TimeColumn(nEnd - 1);
    if (std::pair(nLastBlock, nLastColumn) < std::pair(nFirstBlock, nFirstColumn)) {
        std::swap(nFirstBlock, nLastBlock);
        std::swap(nFirstColumn, nLastColumn);
    }
    const size_t nCount = m_places.size() - m_nFirstPlace;
    for (size_t i = 0; i < nCount; ++i) {
        const uint64_t nBlock = m_places[m_nFirstPlace + i].nBlock;
        const int64_t nColumn = TimeColumnOf(i);
        const bool bAfterBegin =
            nBlock > nFirstBlock ||
            (nBlock == nFirstBlock && nColumn + GetRenderLength(i) > nFirstColumn);
        const bool bBeforeEnd =
            nBlock < nLastBlock || (nBlock == nLastBlock && nColumn <= nLastColumn);
        if (bAfterBegin && bBeforeEnd)
            positions.push_back(static_cast<int>(i));
    }
    return positions;
}

void ComEditText::ClearView(bool bKeepText) {
    m_bControlEmpty = true;
    m_nShownHistory = 0;
    m_strShownLines.clear();
    m_llShownBlock = -1;
    m_nCaret = 0;
    if (!bKeepText) {
        m_strHistory.clear();
        m_strLine1.clear();
        m_strLine2.clear();
        ForgetPlaces();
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
            DropOpenBlock();
            StartLines(record);
            ShowText();
        } else if (static_cast<long long>(m_strLine1.size()) + nValue >= m_nLineChars ||
                   static_cast<long long>(m_strLine2.size()) + nValue >= m_nLineChars) {
            CloseBlock();
            m_strHistory.reserve(m_strHistory.size() + m_strLine1.size() + m_strLine2.size() + 6);
            m_strHistory += m_strLine1;
            m_strHistory += "\r\n";
            m_strHistory += m_strLine2;
            m_strHistory += "\r\n\r\n";
            StartLines(record);
        }

        const bool bLine2 = record.port != record.firstPort;
        m_places.push_back(CPlace{m_llFirstBlock + m_blocks.size() - 1,
                                  static_cast<uint32_t>((bLine2 ? m_strLine2 : m_strLine1).size()),
                                  static_cast<uint8_t>(strValue.size()), bLine2});
        m_records.push_back(record);
        if (m_places.size() - m_nFirstPlace > kPlacesKept)
            DropPlacesBefore(m_places.size() - kPlacesKept);

        if (!bLine2) {
            m_strLine1 += strValue;
            m_strLine2.append(strValue.size(), ' ');
        } else {
            m_strLine2 += strValue;
            m_strLine1.append(strValue.size(), ' ');
        }
    }
}

void ComEditText::CutHistory(size_t nCount) {
    if (nCount == 0) {
        return;
    }
    const size_t nWidgetCut = WidgetLengthOfPrefix(m_strHistory, nCount);
    if (!m_bWidgetStale) {
        if (nCount >= m_nWidgetHistory) {
            // Nothing the widget shows survives: it gets the whole text anew.
            m_bWidgetStale = true;
        } else {
            m_nWidgetFront += nWidgetCut;
            m_nWidgetHistory -= nCount;
        }
    }
    m_llCutWidget += static_cast<int64_t>(nWidgetCut);
    m_strHistory.erase(0, nCount);
    // Records of a block whose start was cut go with it.
    size_t nPlace = m_nFirstPlace;
    while (nPlace < m_places.size() &&
           m_blocks[m_places[nPlace].nBlock - m_llFirstBlock].llStart < m_llCutWidget)
        ++nPlace;
    DropPlacesBefore(nPlace);
}

void ComEditText::ShowText() {
    const size_t nHistory = m_strHistory.size();
    const size_t nLines = m_strLine1.size() + m_strLine2.size();
    if (nHistory + nLines + 2 >= kTextLimit) {
        // Keep the newest kTextKept - A - B characters of the history,
        // wherever in a block or line that count begins.
        const size_t nKeep = nLines < kTextKept ? kTextKept - nLines : 0;
        if (nKeep < nHistory) {
            CutHistory(nHistory - nKeep);
        }
    }

    m_bControlEmpty = false;
    m_nShownHistory = m_strHistory.size();
    m_strShownLines.clear();
    m_strShownLines.reserve(nLines + 2);
    m_strShownLines += m_strLine1;
    m_strShownLines += "\r\n";
    m_strShownLines += m_strLine2;
    m_llShownBlock = m_bBlockOpen ? static_cast<int64_t>(m_llFirstBlock + m_blocks.size() - 1) : -1;
    m_nShownLine1 = m_strLine1.size();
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
        m_llWidgetBlock = -1;
        return update;
    }

    const std::string strLines = ToWidgetText(m_strShownLines, 0, m_strShownLines.size());
    if (m_bWidgetStale) {
        update.bReset = true;
        update.strAppend = ToWidgetText(m_strHistory, 0, m_nShownHistory);
    } else {
        update.nRemoveFront = static_cast<int>(m_nWidgetFront);
        update.nRemoveBack = static_cast<int>(m_nWidgetLines);
        update.strAppend = ToWidgetText(m_strHistory, m_nWidgetHistory, m_nShownHistory);
        if (m_llWidgetBlock >= 0) {
            // Lines only ever grow at their ends; a block closed since keeps
            // the length its first line had when it closed.
            size_t nLine1 = m_nWidgetLine1;
            const auto llAt = static_cast<uint64_t>(m_llWidgetBlock);
            if (m_llWidgetBlock == m_llShownBlock)
                nLine1 = m_nShownLine1;
            else if (llAt >= m_llFirstBlock && llAt - m_llFirstBlock < m_blocks.size())
                nLine1 = m_blocks[llAt - m_llFirstBlock].nLine1;
            update.nLine1Before = static_cast<int>(m_nWidgetLine1);
            update.nLine1After = static_cast<int>(nLine1);
        }
    }
    update.strAppend += strLines;

    m_bWidgetStale = false;
    m_nWidgetFront = 0;
    m_nWidgetHistory = m_nShownHistory;
    m_nWidgetLines = strLines.size();
    m_llWidgetBlock = m_llShownBlock;
    m_nWidgetLine1 = m_nShownLine1;
    return update;
}
