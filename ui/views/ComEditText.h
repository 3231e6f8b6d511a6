#pragma once
#include "records/ComRecord.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

// The running text of the edit view, kept apart from the control so it can
// be reasoned about byte by byte. Every block of text is two lines, one per
// port, each starting with its port label "Com n: "; a value goes into the
// line of its own port and the other line gets as many blanks, so reading a
// block from left to right gives the order in which both ports' values came.
//
// The text the control shows is the finished blocks (m_strHistory), the
// first port's line, CR LF, the second port's line. Finished blocks end in
// CR LF CR LF, so an empty line separates them.
//
// The control is a text widget; rebuilding its whole text for every chunk
// of records would lay out tens of thousands of characters each time. So
// besides the text itself this class keeps track of what the widget shows
// and hands out the smallest edit that brings the widget up to date: drop
// text at the start (the history cut), drop the old unfinished block at the
// end, append what is new. In that widget text every CR LF is one line feed.
class ComEditText {
  public:
    // The text stays below this many characters at every rebuild ...
    static constexpr size_t kTextLimit = 49152;
    // ... and a cut keeps this much of the text (history plus both lines).
    static constexpr size_t kTextKept = 44234;

    struct CUpdate {
        bool bChanged = false; // nothing to do when false
        bool bReset = false;   // the widget's whole text becomes strAppend
        int nRemoveFront = 0;  // widget characters to drop at the start
        int nRemoveBack = 0;   // widget characters to drop at the end
        std::string strAppend; // Windows-1252, lines separated by '\n'
        // The first line of the unfinished block the widget showed, as long
        // as it was and as long as it is now: that block's second line
        // moves by the difference. -1 when no such block stays.
        int nLine1Before = -1;
        int nLine1After = -1;
    };

    // Set from the control's width on every resize. A block is closed before
    // either of its lines would reach this length.
    void SetLineChars(int nLineChars) { m_nLineChars = nLineChars; }
    int GetLineChars() const { return m_nLineChars; }

    // Empties the control and puts the caret at 0; unless bKeepText, also
    // forgets the finished blocks and both lines.
    void ClearView(bool bKeepText);

    // Adds the rendering of each record to the lines, closing blocks at the
    // line length. Shows the text only when it starts a new pair of lines on
    // an empty control; otherwise the text is shown by ShowText.
    void AppendRecords(const ComRecord* pRecords, int nCount);

    // Cuts the oldest finished text when the control would reach its limit,
    // then shows everything and puts the caret at the end.
    void ShowText();

    // What the control shows, CR LF line ends and all, and where the caret is.
    std::string GetControlText() const;
    size_t GetCaret() const { return m_nCaret; }

    const std::string& GetHistory() const { return m_strHistory; }
    const std::string& GetLine1() const { return m_strLine1; }
    const std::string& GetLine2() const { return m_strLine2; }

    // The edit that brings the widget to what the control shows now, and
    // from then on the widget is taken to show it.
    CUpdate TakeUpdate();

    // The records whose renderings the control shows, oldest first. A block
    // whose start a cut has taken away drops its records with it.
    std::span<const ComRecord> GetRecords() const;
    // Records that have left the front of GetRecords() since this text was
    // made: record i of GetRecords() was record i + n earlier, when this
    // count was n smaller.
    uint64_t GetDroppedRecords() const { return m_llDropped; }
    // Where the rendering of record i of GetRecords() stands in the widget
    // text as TakeUpdate has brought it, its length, and where its block
    // starts there.
    int64_t GetWidgetPosition(size_t i) const;
    int GetRenderLength(size_t i) const { return m_places[m_nFirstPlace + i].nLength; }
    int64_t GetBlockPosition(size_t i) const;
    // The records a selection of widget characters nBegin..nEnd-1 takes in.
    // Both lines of a block run in step, so the selection is read as a
    // stretch of time: from its start's column in its block to its end's,
    // in both lines, whichever line each end lies in.
    std::vector<int> GetRecordsIn(int64_t nBegin, int64_t nEnd) const;

    // The widget text of control text: CR LF becomes one line feed, and a
    // line feed left at the very start by a cut between CR and LF is dropped.
    static std::string ToWidgetText(const std::string& strText, size_t nBegin, size_t nEnd);

  private:
    // A rendering's place: its block, its line and its column in that line.
    struct CPlace {
        uint64_t nBlock = 0;
        uint32_t nColumn = 0;
        uint8_t nLength = 0;
        bool bLine2 = false;
    };
    // A block's start in widget characters since the text was last emptied
    // (cut characters included), and its first line's length once closed.
    struct CBlock {
        int64_t llStart = 0;
        size_t nLine1 = 0;
        size_t nLabel1 = 0;
        size_t nLabel2 = 0;
    };
    // The records kept at most: every record takes at least one character,
    // so older ones are beyond any text the control keeps.
    static constexpr size_t kPlacesKept = kTextLimit;

    static std::string PortLabel(int nPort);
    void StartLines(const ComRecord& record);
    void CloseBlock();
    void DropOpenBlock();
    void ForgetPlaces();
    void DropPlacesBefore(size_t nPlace);
    void CutHistory(size_t nCount);
    // A widget position as a block and a column after the block's labels.
    std::pair<uint64_t, int64_t> TimeColumn(int64_t nPosition) const;
    int64_t TimeColumnOf(size_t i) const;

    int m_nLineChars = 0;
    std::string m_strHistory;
    std::string m_strLine1;
    std::string m_strLine2;

    // The control as the last ShowText or ClearView left it: empty, or the
    // first m_nShownHistory characters of the history followed by the lines
    // as they were then (m_strShownLines, CR LF between them).
    bool m_bControlEmpty = true;
    size_t m_nShownHistory = 0;
    std::string m_strShownLines;
    size_t m_nCaret = 0;

    // The widget as the last TakeUpdate left it. Unless m_bWidgetStale, it
    // shows m_nWidgetFront characters that a cut has since removed from the
    // history, then the first m_nWidgetHistory characters of the history,
    // then m_nWidgetLines characters of the unfinished block of that time.
    bool m_bUpdatePending = false;
    bool m_bWidgetStale = true;
    size_t m_nWidgetFront = 0;
    size_t m_nWidgetHistory = 0;
    size_t m_nWidgetLines = 0;
    // The unfinished block the last ShowText showed (-1: none) and its first
    // line's length then; the same for the widget as TakeUpdate left it.
    int64_t m_llShownBlock = -1;
    size_t m_nShownLine1 = 0;
    int64_t m_llWidgetBlock = -1;
    size_t m_nWidgetLine1 = 0;

    // Records and their places, from m_nFirstPlace on; the blocks they lie
    // in, the first being block m_llFirstBlock. The last block is open while
    // m_bBlockOpen: its first line is m_strLine1.
    std::vector<ComRecord> m_records;
    std::vector<CPlace> m_places;
    size_t m_nFirstPlace = 0;
    uint64_t m_llDropped = 0;
    std::deque<CBlock> m_blocks;
    uint64_t m_llFirstBlock = 0;
    bool m_bBlockOpen = false;
    // Widget characters of all blocks closed, and of what cuts took away,
    // since the text was last emptied.
    int64_t m_llClosedWidget = 0;
    int64_t m_llCutWidget = 0;
};
