/*
 * Feeds characters and events of two ports into a capture whose trigger is enabled, and checks
 * which records reach the current buffer. Creating the trigger sets port 201 as the one that is
 * watched, with start and stop sequences given as hex text. A completed start switches to the
 * other buffer and clears the view, a completed stop ends storing, and the next start switches
 * back. The tests read the outcome from the controller's state, from the fake host's view and
 * clear lists and, where logging is on, from the log file.
 */
#include "CaptureFixture.h"
#include "records/ValueCodes.h"

namespace {

// Values below 256 become the character itself and larger ones their decimal number in angle
// brackets, so a stored VALUE_BREAK reads "<1001>" and cannot be mistaken for text.
std::string Values(const ComRecord* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += p[i].value < 256 ? std::string(1, static_cast<char>(p[i].value))
                              : "<" + std::to_string(p[i].value) + ">";
    return s;
}

// Logging of the capture between start and stop, in ASCII.
void LogEachTriggeredCapture(CSettings& s) {
    s.m_bLoggingEnable = 1;
    s.m_bLogOnTrigger = 1;
    s.m_strDisplay = "ASCII-Anzeige";
}

} // namespace

class TriggerTest : public CaptureFixture {
  protected:
    // The adjust callback runs last, so a test can override the trigger port, the enable flag or
    // the sequences set here.
    void CreateTrigger(const std::string& strStart, const std::string& strStop,
                       const std::function<void(CSettings&)>& adjust = {}) {
        Create([&](CSettings& s) {
            s.m_bTriggerEnabled = 1;
            s.m_nTriggerPort = 201;
            s.m_strStartSeq = strStart;
            s.m_strStopSeq = strStop;
            if (adjust)
                adjust(s);
        });
    }
    // Reads only the current buffer: after a start has switched buffers, the records of the
    // previous capture no longer show up here.
    std::string Stored() { return Values(m_pCapture->GetCurrentBuffer(), m_pCapture->GetCount()); }
};

TEST_F(TriggerTest, StartSequenceBeginsTheCaptureInTheOtherBuffer) {
    CreateTrigger("41 42", "");
    // The blank is removed in the settings themselves, and the four hex digits give a window of
    // two characters.
    EXPECT_EQ(Settings().m_strStartSeq, "4142");
    EXPECT_EQ(State().m_start.m_nLen, 2);
    FeedText(201, "x");
    FeedText(202, "other");
    // Half of the sequence neither starts the capture nor stores anything.
    FeedText(201, "A");
    EXPECT_EQ(m_pCapture->GetCount(), 0);
    EXPECT_FALSE(State().m_bCapturing);
    FeedText(201, "B");
    EXPECT_TRUE(State().m_bCapturing);
    // The characters that matched are put into the new buffer as its first records, so A has index
    // 0 and B index 1.
    EXPECT_EQ(m_pCapture->GetCurrentBuffer(), State().m_pBuffer2.get());
    EXPECT_EQ(m_host.m_clears, (std::vector<bool>{false}));
    EXPECT_EQ(Stored(), "AB");
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[1].index, 1);
    // Both ports are stored while capturing; without a stop sequence it
    // never ends.
    FeedText(202, "yz");
    FeedText(201, "AB");
    EXPECT_EQ(Stored(), "AByzAB");
    EXPECT_EQ(m_host.m_clears.size(), 1u);
}

TEST_F(TriggerTest, StartSequenceAsTheVeryFirstCharactersStarts) {
    CreateTrigger("4142", "");
    FeedText(201, "AB");
    EXPECT_TRUE(State().m_bCapturing);
    EXPECT_EQ(Stored(), "AB");
}

TEST_F(TriggerTest, StopSequenceEndsStoringAndRestartsTheWait) {
    CreateTrigger("41", "0D0A");
    FeedText(201, "A");
    FeedText(201, "12");
    FeedText(202, "xy");
    FeedText(201, "\r\n");
    EXPECT_EQ(Stored(), "A12xy\r\n");
    EXPECT_FALSE(State().m_bCapturing);
    EXPECT_TRUE(State().m_bTriggerStopped);
    EXPECT_TRUE(State().m_bForceRefresh);
    // Other port dropped, trigger port feeds the start window from empty.
    FeedText(202, "dropped");
    // These do not match 41, so the finished capture stays readable until the next start replaces
    // it.
    FeedText(201, "zz");
    EXPECT_EQ(Stored(), "A12xy\r\n");
    FeedText(201, "A");
    EXPECT_TRUE(State().m_bCapturing);
    // The first start went to buffer 2, so the second one comes back to buffer 1. Each start
    // cleared the view once, which makes two clears.
    EXPECT_EQ(m_pCapture->GetCurrentBuffer(), State().m_pBuffer1.get());
    EXPECT_EQ(Stored(), "A");
    EXPECT_EQ(m_host.m_clears.size(), 2u);
}

TEST_F(TriggerTest, StopWindowSeesOnlyCharactersOfTheTriggerPort) {
    CreateTrigger("41", "0D0A");
    FeedText(201, "A\r");
    FeedText(202, "\n"); // the other port does not complete it
    EXPECT_TRUE(State().m_bCapturing);
    Feed(201, VALUE_BREAK); // stored, but no part of the window
    EXPECT_TRUE(State().m_bCapturing);
    FeedText(201, "\n");
    EXPECT_FALSE(State().m_bCapturing);
    // The LF from port 202 and the break are both stored in order of arrival, although neither
    // counted towards the 0D 0A match.
    EXPECT_EQ(Stored(), "A\r\n<1001>\n");
}

TEST_F(TriggerTest, EventsOnTheTriggerPortAreStoredWhileWaiting) {
    CreateTrigger("4142", "");
    FeedText(201, "A");
    Feed(201, VALUE_BREAK);
    Feed(202, VALUE_FRAMING); // other port: dropped
    EXPECT_EQ(Stored(), "<1001>");
    // The event did not touch the window: A then B still match.
    FeedText(201, "B");
    EXPECT_TRUE(State().m_bCapturing);
    // The break recorded while waiting stayed behind in the buffer that the start left.
    EXPECT_EQ(Stored(), "AB");
}

TEST_F(TriggerTest, EmptyStartSequenceStartsOnceUntilTheStateIsReset) {
    CreateTrigger("", "4344");
    EXPECT_EQ(State().m_start.m_nLen, 0);
    FeedText(202, "q"); // the other port waits for the start like any trigger
    FeedText(201, "1"); // starts the capture as its first record
    EXPECT_TRUE(State().m_bCapturing);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer(), State().m_pBuffer2.get());
    FeedText(202, "x");
    // 43 44 is "CD", so the capture ends with the D, and both stop characters are stored.
    FeedText(201, "23456CD");
    EXPECT_EQ(Stored(), "1x23456CD");
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].index, 0);
    EXPECT_FALSE(State().m_bCapturing);
    // An empty start sequence is not met again after the stop, unlike a real one, so these are
    // dropped.
    FeedText(201, "more");
    EXPECT_FALSE(State().m_bCapturing);
    EXPECT_EQ(Stored(), "1x23456CD");
    // The trigger command's reset arms it again.
    m_pCapture->ResetTrigger();
    m_pCapture->LoadTriggerSequences();
    FeedText(201, "tu");
    EXPECT_EQ(Stored(), "tu");
}

TEST_F(TriggerTest, EmptyStartSequenceEndsOnItsFirstRecordWhenThatIsTheStop) {
    CreateTrigger("", "5A", LogEachTriggeredCapture);
    // Z is 5A: the same character starts the capture and completes the stop.
    FeedText(201, "Z");
    EXPECT_FALSE(State().m_bCapturing);
    EXPECT_TRUE(State().m_bTriggerStopped);
    EXPECT_TRUE(State().m_bForceRefresh);
    FeedText(201, "Z");
    EXPECT_EQ(Stored(), "Z");
    m_pCapture->OnClose();
    // The one-record capture was logged as a whole, when its stop matched.
    const std::string strLog = ReadLog();
    EXPECT_EQ(strLog.substr(0, 2), "Z;");
    // The first line end found is also the last two bytes of the file, so the log holds exactly
    // one line.
    EXPECT_EQ(strLog.find("\r\n"), strLog.size() - 2);
}

TEST_F(TriggerTest, TriggerPortOfNeitherInterfaceStoresNothing) {
    CreateTrigger("41", "", [](CSettings& s) { s.m_nTriggerPort = 3; });
    FeedText(201, "AAA");
    FeedText(202, "AAA");
    EXPECT_EQ(m_pCapture->GetCount(), 0);
}

TEST_F(TriggerTest, TriggerOffStoresEverything) {
    CreateTrigger("41", "42", [](CSettings& s) { s.m_bTriggerEnabled = 0; });
    EXPECT_EQ(State().m_start.m_nLen, 0); // not even read
    EXPECT_EQ(Settings().m_strStartSeq, "41");
    FeedText(201, "xB");
    FeedText(202, "y");
    EXPECT_EQ(Stored(), "xBy");
}

TEST_F(TriggerTest, StartWindowLongerThanTheBufferNeverWritesPastIt) {
    // Only a hand-edited settings file gives a buffer this small.
    CreateTrigger("41424344", "", [](CSettings& s) { s.m_nMaxBuffer = 2; });
    // The window needs four characters but a buffer holds two, so replaying the matched ABCD fills
    // one buffer and goes on in the other.
    FeedText(201, "ABCD");
    EXPECT_TRUE(State().m_bCapturing);
    // A and B filled one buffer and were shown when it was left.
    ASSERT_EQ(m_host.m_view.size(), 2u);
    EXPECT_EQ(Values(m_host.m_view.data(), 2), "AB");
    EXPECT_EQ(Stored(), "CD");
    // C and D had filled their buffer, so E opens the next one, and the view now has all four
    // earlier records.
    FeedText(201, "E");
    EXPECT_EQ(Stored(), "E");
    EXPECT_EQ(Values(m_host.m_view.data(), 4), "ABCD");
}

TEST_F(TriggerTest, StopMatchLogsTheCaptureSinceTheStart) {
    CreateTrigger("41", "0D0A", LogEachTriggeredCapture);
    // The z comes before the start and is not logged. A, 1, 2, CR and LF make five lines, and the
    // second capture A, 9, CR and LF makes four, nine in all.
    FeedText(201, "zA12\r\n");
    FeedText(201, "A9\r\n");
    m_pCapture->OnClose();
    const std::string strLog = ReadLog();
    std::vector<std::string> firsts;
    size_t nPos = 0;
    while (nPos < strLog.size()) {
        const size_t nEnd = strLog.find("\r\n", nPos);
        ASSERT_NE(nEnd, std::string::npos);
        // Joins the value field and the five index digits, as in "A@00000". Entry 5 is the A of
        // the second capture, whose index begins at 0 again.
        firsts.push_back(strLog.substr(nPos, strLog.find(';', nPos) - nPos) + "@" +
                         strLog.substr(strLog.find(';', nPos) + 1, 5));
        nPos = nEnd + 2;
    }
    EXPECT_EQ(firsts.size(), 9u);
    ASSERT_GE(firsts.size(), 5u);
    EXPECT_EQ(firsts[0], "A@00000");
    EXPECT_EQ(firsts[2], "2@00002");
    EXPECT_EQ(firsts[5], "A@00000");
    EXPECT_EQ(firsts[6], "9@00001");
}
