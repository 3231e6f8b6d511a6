#include "CaptureFixture.h"
#include "core/RecordBuffer.h"
#include "records/ValueCodes.h"

#include <future>
#include <limits>

#include <thread>

namespace {

int CountLines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

} // namespace

TEST_F(CaptureFixture, RecordIsCompletedFromSettingsAndPerPortClocks) {
    Create([](CSettings& s) {
        s.m_strDisplay = "ASCII-Anzeige";
        s.m_nTimeBase = 3;
    });
    State().m_llStart1 = State().m_llLast1 = 100;
    State().m_llStart2 = State().m_llLast2 = 100;
    Feed(201, 'a', 150);
    Feed(201, 'b', 150); // same burst: delta 0
    Feed(202, 'c', 170);
    Feed(201, 'd', 400);
    Feed(7, 'e', 500); // neither port: the second interface's clock
    ASSERT_EQ(m_pCapture->GetCount(), 5);
    const ComRecord* r = m_pCapture->GetCurrentBuffer();
    const struct {
        int value, port;
        int64_t delta, since;
    } expected[] = {{'a', 201, 50, 50},
                    {'b', 201, 0, 50},
                    {'c', 202, 70, 70},
                    {'d', 201, 250, 300},
                    {'e', 7, 330, 400}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r[i].value, expected[i].value);
        EXPECT_EQ(r[i].port, expected[i].port);
        EXPECT_EQ(r[i].index, i);
        EXPECT_EQ(r[i].delta, expected[i].delta) << i;
        EXPECT_EQ(r[i].sinceStart, expected[i].since) << i;
        EXPECT_EQ(r[i].displayMode, 2);
        EXPECT_EQ(r[i].timeBase, 3);
        EXPECT_EQ(r[i].firstPort, 201);
        EXPECT_EQ(r[i].secondPort, 202);
    }
    // A display change applies to records taken in afterwards only.
    Settings().m_strDisplay = "Reine Hexanzeige";
    Feed(201, 'f', 500);
    EXPECT_EQ(r[5].displayMode, 1);
    EXPECT_EQ(r[4].displayMode, 2);
}

// A forced refresh that finds the buffer locked (a reader storing, the
// refresh thread handing over) comes at the next tick instead of being
// lost: without a quiet time or a count to refresh by, it is all that shows
// a line's last records.
TEST_F(CaptureFixture, ForcedRefreshThatFindsTheBufferLockedComesAtTheNextTick) {
    Create([](CSettings& s) {
        s.m_nMaxBuffer = 8192;
        s.m_nDataDisplay = 0;
        s.m_nRefreshMs = 0;
        s.m_nRefreshChars = 0;
    });
    for (int i = 0; i <= 8192; ++i)
        Feed(201, 'A' + i % 26, i);
    ASSERT_TRUE(State().m_bForceRefresh);
    ASSERT_EQ(m_host.m_view.size(), 8192u);

    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        const std::lock_guard lock(m_pCapture->GetDisplayLock());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_FALSE(Tick());
    EXPECT_TRUE(State().m_bForceRefresh);
    release.set_value();
    holder.join();

    EXPECT_TRUE(Tick());
    EXPECT_EQ(m_host.m_view.size(), 8193u);
    EXPECT_FALSE(State().m_bForceRefresh);
}

TEST_F(CaptureFixture, FullBufferIsShownLoggedAndSwappedAtTheNextCharacter) {
    Create([](CSettings& s) {
        s.m_nMaxBuffer = 8192;
        s.m_bLoggingEnable = 1;
        s.m_bLogOnOverflow = 1;
        s.m_nDataDisplay = 0;
        s.m_nRefreshMs = 0;
        s.m_nRefreshChars = 0;
    });
    for (int i = 0; i < 8192; ++i)
        Feed(201, 'A' + i % 26, i);
    EXPECT_EQ(m_pCapture->GetCount(), 8192);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer(), State().m_pBuffer1.get());
    EXPECT_TRUE(m_host.m_view.empty());
    EXPECT_EQ(State().m_pLogWriter, nullptr);

    Feed(202, 'Z', 9000);
    // The rest of the full buffer went to the view at once.
    ASSERT_EQ(m_host.m_view.size(), 8192u);
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(m_host.m_view[static_cast<size_t>(i)].index, i);
    EXPECT_TRUE(State().m_bForceRefresh);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer(), State().m_pBuffer2.get());
    EXPECT_EQ(State().m_pLogBuffer, State().m_pBuffer1.get());
    EXPECT_EQ(m_pCapture->GetCount(), 1);
    EXPECT_EQ(State().m_nShown, 0);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].value, 'Z');
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].index, 0);

    // The forced refresh shows the new record on the next tick.
    EXPECT_TRUE(Tick());
    EXPECT_EQ(m_host.m_view.size(), 8193u);
    EXPECT_FALSE(State().m_bForceRefresh);

    // The full buffer went to the log at the swap, the record after it
    // when the capture closed.
    WaitForLog();
    EXPECT_EQ(CountLines(ReadLog()), 8192);
    m_pCapture->OnClose();
    const std::string strLog = ReadLog();
    EXPECT_EQ(CountLines(strLog), 8193);
    EXPECT_EQ(strLog.substr(0, 26), "41 ;00000;201;Hexadezimal;");
    EXPECT_EQ(strLog.substr(strLog.rfind('\n', strLog.size() - 2) + 1, 26),
              "5A ;00000;202;Hexadezimal;");
}

TEST_F(CaptureFixture, DefaultSizeSwapsAtThe65536thCharacterWithoutShowingTwice) {
    Create([](CSettings& s) { s.m_nRefreshChars = 100; });
    ASSERT_EQ(Settings().m_nMaxBuffer, 65535);
    for (int i = 0; i < 65535; ++i)
        Feed(201, 'x', i);
    // Everything is shown before the buffer fills up...
    Settings().m_nDataDisplay = 0;
    Settings().m_nRefreshMs = 0;
    EXPECT_TRUE(Tick());
    EXPECT_EQ(m_host.m_view.size(), 65535u);
    EXPECT_EQ(State().m_nShown, 65535);
    // ...so the swap adds nothing to the view.
    Feed(201, 'y', 70000);
    EXPECT_EQ(m_host.m_view.size(), 65535u);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer(), State().m_pBuffer2.get());
    EXPECT_EQ(m_pCapture->GetCount(), 1);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].value, 'y');
    // No log without the logging switches.
    EXPECT_EQ(State().m_pLogWriter, nullptr);
    for (int i = 0; i < 65535; ++i)
        Feed(201, 'z', i);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer(), State().m_pBuffer1.get());
    EXPECT_EQ(m_pCapture->GetCount(), 1);
    EXPECT_EQ(m_host.m_view.size(), 65535u * 2);
}

TEST_F(CaptureFixture, DataDisplayShowsOneRecordPerTick) {
    Create([](CSettings& s) { s.m_nDataDisplay = 1; });
    for (int i = 0; i < 100; ++i)
        Feed(201, i);
    for (int nTick = 1; nTick <= 100; ++nTick) {
        ASSERT_TRUE(Tick());
        ASSERT_EQ(m_host.m_view.size(), static_cast<size_t>(nTick));
        EXPECT_EQ(m_host.m_view.back().value, nTick - 1);
    }
    EXPECT_FALSE(Tick());
    EXPECT_EQ(m_host.m_view.size(), 100u);
}

TEST_F(CaptureFixture, MillisecondThresholdWaitsForASilentLine) {
    // The millisecond counter: ticks are milliseconds.
    Create([](CSettings& s) {
        s.m_nDataDisplay = 0;
        s.m_nRefreshMs = 500;
        s.m_nRefreshChars = 0;
    });
    State().m_llCaptureStart = State().m_llStart1 = State().m_llLast1 = 10'000;
    for (int i = 0; i < 700; ++i)
        Feed(201, 'a', 10'000 + i);
    m_pCapture->m_llNow = 10'699 + 500;
    EXPECT_FALSE(Tick()); // silent for exactly 500 ms: not yet
    m_pCapture->m_llNow = 10'699 + 501;
    EXPECT_TRUE(Tick());
    EXPECT_EQ(m_host.m_view.size(), 700u);
    EXPECT_FALSE(Tick()); // nothing pending
}

TEST_F(CaptureFixture, CharacterThresholdShowsOnceMoreThanItAreWaiting) {
    Create([](CSettings& s) {
        s.m_nDataDisplay = 0;
        s.m_nRefreshMs = 0;
        s.m_nRefreshChars = 500;
    });
    for (int i = 0; i < 500; ++i)
        Feed(201, 'a', i);
    EXPECT_FALSE(Tick());
    Feed(201, 'b', 501);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(m_host.m_view.size(), 501u);
    for (int i = 0; i < 500; ++i)
        Feed(201, 'c', 600 + i);
    EXPECT_FALSE(Tick());
    EXPECT_EQ(m_host.m_view.size(), 501u);
}

TEST_F(CaptureFixture, StopAndStartRestartCountersAndClocksButKeepTheView) {
    Create([](CSettings& s) {
        s.m_nDataDisplay = 0;
        s.m_nRefreshChars = 2;
    });
    m_host.m_checked[ID_CAPTURE_STOP] = false;
    m_pCapture->m_llNow = 5000;
    m_pCapture->UpdateCaptureState();
    // COM201 and COM202 do not exist: both are reported, capture goes on.
    EXPECT_EQ(m_host.m_texts,
              (std::vector<std::string>{m_host.LoadString(IDS_FIRST_PORT_OPEN_FAILED) +
                                            "\n\n/dev/ttyS200: No such file or directory",
                                        m_host.LoadString(IDS_SECOND_PORT_OPEN_FAILED) +
                                            "\n\n/dev/ttyS201: No such file or directory"}));
    EXPECT_EQ(Settings().m_nStopMode, 0);
    EXPECT_EQ(State().m_llStart1, 5000);
    EXPECT_EQ(State().m_llLast2, 5000);
    for (int i = 0; i < 5; ++i)
        Feed(201, 'a' + i, 5100 + i);
    EXPECT_TRUE(Tick());
    Feed(202, 'q', 5200); // pending when the capture stops

    m_host.m_checked[ID_CAPTURE_STOP] = true;
    m_pCapture->UpdateCaptureState();
    EXPECT_EQ(Settings().m_nStopMode, 1);
    EXPECT_EQ(State().m_pReader1, nullptr);
    EXPECT_EQ(State().m_pReader2, nullptr);

    m_host.m_checked[ID_CAPTURE_STOP] = false;
    m_pCapture->m_llNow = 9000;
    m_pCapture->UpdateCaptureState();
    EXPECT_EQ(m_pCapture->GetCount(), 0);
    EXPECT_EQ(State().m_nShown, 0);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer(), State().m_pBuffer1.get());
    EXPECT_EQ(State().m_llCaptureStart, 9000);
    EXPECT_EQ(State().m_llStart2, 9000);
    // The view keeps its lines, the one pending at the stop included.
    ASSERT_EQ(m_host.m_view.size(), 6u);
    EXPECT_EQ(m_host.m_view.back().value, 'q');
    EXPECT_TRUE(m_host.m_clears.empty());
    Feed(201, 'n', 9010);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].index, 0);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].sinceStart, 10);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].delta, 10);
}

// After a save the saved records leave the capture. Capturing, it goes on
// in the emptied buffer: what arrived while the files were written comes
// first, timed on the run's clocks, and the run's line-event counts and the
// view go on. Stopped, the capture stays; a loaded capture (no ports open)
// gives way to a new run, in an emptied view.
TEST_F(CaptureFixture, SaveLetsTheCaptureGoOnInTheEmptiedBuffer) {
    // No timer ticks: the view gets only what the save hands it.
    Create();
    m_pCapture->m_llNow = 5000;
    SetStopped(false);
    Feed(201, 'a', 5100);
    Feed(201, VALUE_FRAMING, 5150);
    Feed(202, 'b', 5200);
    // The save command takes in what was posted, writes the files while a
    // reader posts more, then lets the capture go on.
    m_pCapture->PostReceivedChars({{201, 'c', 5250}});
    m_pCapture->DrainIntake();
    ASSERT_EQ(m_pCapture->GetCount(), 4);
    m_pCapture->PostReceivedChars({{202, 'd', 5300}, {201, 'e', 5400}});
    m_pCapture->OnCaptureSaved();
    // The saved records are all in the view, which keeps them.
    ASSERT_EQ(m_host.m_view.size(), 4u);
    EXPECT_EQ(m_host.m_view.back().value, 'c');
    EXPECT_TRUE(m_host.m_clears.empty());
    EXPECT_EQ(m_pCapture->GetCount(), 0);
    m_host.Pump();
    ASSERT_EQ(m_pCapture->GetCount(), 2);
    const ComRecord* p = m_pCapture->GetCurrentBuffer();
    EXPECT_EQ(p[0].value, 'd');
    EXPECT_EQ(p[0].index, 0);
    EXPECT_EQ(p[0].sinceStart, 300);
    EXPECT_EQ(p[0].delta, 100);
    EXPECT_EQ(p[1].value, 'e');
    EXPECT_EQ(p[1].index, 1);
    EXPECT_EQ(p[1].sinceStart, 400);
    EXPECT_EQ(p[1].delta, 150);
    EXPECT_EQ(m_pCapture->GetLineEvents(1), 1);
    EXPECT_NE(State().m_pReader1, nullptr);

    // Stopped: the saved records stay the capture.
    SetStopped(true);
    m_pCapture->OnCaptureSaved();
    EXPECT_EQ(m_pCapture->GetCount(), 2);
    EXPECT_EQ(State().m_pReader1, nullptr);

    // A loaded capture: the ports open on a new run, in an emptied view.
    m_host.m_checked[ID_CAPTURE_STOP] = false;
    m_pCapture->SetLoadedCount(2);
    m_pCapture->RefillView();
    m_pCapture->OnCaptureSaved();
    EXPECT_NE(State().m_pReader1, nullptr);
    EXPECT_EQ(m_pCapture->GetCount(), 0);
    EXPECT_TRUE(m_host.m_view.empty());
    EXPECT_EQ(m_host.m_clears, std::vector<bool>{false});
    EXPECT_EQ(m_pCapture->GetLineEvents(1), 0);
}

TEST_F(CaptureFixture, LineErrorsAreStoredAndReportedWithoutStackingBoxes) {
    Create();
    Feed(201, VALUE_OVERRUN);
    EXPECT_EQ(m_host.m_messages, (std::vector<int>{IDS_OVERRUN}));
    EXPECT_EQ(m_pCapture->GetCount(), 1);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].value, VALUE_OVERRUN);

    // Breaks and other events are stored without a box.
    m_host.m_messages.clear();
    Feed(201, VALUE_BREAK);
    Feed(202, VALUE_FRAMING);
    Feed(202, VALUE_PARITY);
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_EQ(m_pCapture->GetCount(), 4);

    // While a box is open, more items arrive through its nested loop: a
    // further event of its kind opens no box, the other kind opens its own
    // once.
    m_host.m_onMessage = [&](int nId) {
        if (nId == IDS_OVERRUN)
            m_pCapture->PostReceivedChars(
                {{201, VALUE_OVERRUN, 1}, {201, 'a', 1}, {202, VALUE_RX_OVERFLOW, 1}});
        else
            m_pCapture->PostReceivedChars({{202, VALUE_RX_OVERFLOW, 1}, {202, VALUE_OVERRUN, 1}});
        m_host.Pump();
    };
    Feed(201, VALUE_OVERRUN);
    EXPECT_EQ(m_host.m_messages, (std::vector<int>{IDS_OVERRUN, IDS_RX_OVERFLOW}));
    EXPECT_EQ(m_host.m_nOpenBoxes, 0);
    EXPECT_EQ(m_pCapture->GetCount(), 10);
    // Once closed, the next overrun is reported again.
    m_host.m_onMessage = nullptr;
    Feed(201, VALUE_OVERRUN);
    EXPECT_EQ(m_host.m_messages.back(), IDS_OVERRUN);
    EXPECT_EQ(m_host.m_messages.size(), 3u);
}

TEST_F(CaptureFixture, ItemsAreTakenInInOrderAlsoAcrossANestedLoop) {
    Create();
    // The first burst opens a box; the box's loop takes in the second burst.
    // The rest of the first burst must still come first.
    m_host.m_onMessage = [&](int) {
        m_pCapture->PostReceivedChars({{202, 'x', 2}, {202, 'y', 2}});
        m_host.Pump();
    };
    m_pCapture->PostReceivedChars({{201, 'a', 1}, {201, VALUE_OVERRUN, 1}, {201, 'b', 1}});
    m_host.Pump();
    ASSERT_EQ(m_pCapture->GetCount(), 5);
    const int expected[] = {'a', VALUE_OVERRUN, 'b', 'x', 'y'};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_pCapture->GetCurrentBuffer()[i].value, expected[i]) << i;
}

TEST_F(CaptureFixture, ClearCaptureResetsBuffersCountersAndTrigger) {
    Create([](CSettings& s) {
        s.m_nMaxBuffer = 16;
        s.m_bTriggerEnabled = 1;
        s.m_nTriggerPort = 201;
        s.m_strStartSeq = "41";
        s.m_strStopSeq = "5A";
    });
    m_host.m_checked[ID_CAPTURE_STOP] = true;
    FeedText(201, "xA12");
    EXPECT_TRUE(State().m_bCapturing);
    ComRecord* pOld1 = State().m_pBuffer1.get();
    Settings().m_nMaxBuffer = 32;
    const int nStatus = m_host.m_nStatusUpdates;
    m_pCapture->OnClearCapture();
    EXPECT_EQ(m_pCapture->GetBufferSize(), 32);
    EXPECT_EQ(m_pCapture->GetCount(), 0);
    EXPECT_EQ(State().m_nShown, 0);
    EXPECT_FALSE(State().m_bCapturing);
    EXPECT_FALSE(State().m_bTriggerStopped);
    EXPECT_EQ(State().m_start.m_nFill, 0);
    EXPECT_EQ(State().m_stop.m_nFill, 0);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer(), State().m_pBuffer1.get());
    EXPECT_EQ(m_host.m_clears, (std::vector<bool>{false, false}));
    EXPECT_EQ(m_host.m_nStatusUpdates, nStatus + 1);
    // Stopped before, stopped after.
    EXPECT_EQ(State().m_pReader1, nullptr);
    EXPECT_EQ(Settings().m_nStopMode, 1);
    (void)pOld1;
    // The trigger waits for its start sequence again.
    FeedText(201, "1A");
    EXPECT_EQ(m_pCapture->GetCount(), 1);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].value, 'A');
}

TEST_F(CaptureFixture, BufferSizeFromTheFileThatNoBufferCanHaveFallsBack) {
    Create([](CSettings& s) { s.m_nMaxBuffer = -5; });
    EXPECT_EQ(m_pCapture->GetBufferSize(), 65535);
    EXPECT_TRUE(m_host.m_texts.empty());
    Feed(201, 'a');
    EXPECT_EQ(m_pCapture->GetCount(), 1);
}

TEST_F(CaptureFixture, BufferSizeBeyondTheMachinesMemoryFallsBackWithAMessage) {
    const int64_t llMax = MaxRecordBufferSize();
    if (llMax >= std::numeric_limits<int>::max())
        GTEST_SKIP() << "this machine holds buffers of any size a setting can ask for";
    const int nAsked = static_cast<int>(llMax + 1);
    Create([&](CSettings& s) { s.m_nMaxBuffer = nAsked; });
    EXPECT_EQ(m_pCapture->GetBufferSize(), 65535);
    EXPECT_EQ(m_host.m_texts, (std::vector<std::string>{std::to_string(nAsked) +
                                                        " records are too many; the buffers hold "
                                                        "65535."}));
    // The setting stays as written; every reallocation tells it again.
    EXPECT_EQ(Settings().m_nMaxBuffer, nAsked);
    m_host.m_checked[ID_CAPTURE_STOP] = true;
    m_pCapture->OnClearCapture();
    EXPECT_EQ(m_host.m_texts.size(), 2u);
    // The largest size the machine holds is taken as it is.
    Settings().m_nMaxBuffer = static_cast<int>(llMax);
    m_pCapture->OnClearCapture();
    EXPECT_EQ(m_pCapture->GetBufferSize(), static_cast<int>(llMax));
    EXPECT_EQ(m_host.m_texts.size(), 2u);
    for (int i = 0; i < 3; ++i)
        Feed(201, 'a' + i);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[2].value, 'c');
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[2].index, 2);
}

TEST_F(CaptureFixture, BuffersComeZeroedFromTheSystemAndCostOnlyWhatIsFilled) {
    // Twice a million records (64 MB) allocated; the resident set grows by
    // far less until records are stored.
    auto resident = [] {
        std::ifstream in("/proc/self/statm");
        long nSize = 0, nResident = 0;
        in >> nSize >> nResident;
        return static_cast<int64_t>(nResident) * ::sysconf(_SC_PAGESIZE);
    };
    const int64_t llBefore = resident();
    Create([](CSettings& s) { s.m_nMaxBuffer = 1'000'000; });
    const int64_t llAfter = resident();
    EXPECT_LT(llAfter - llBefore, 8 << 20);
    const ComRecord* p = State().m_pBuffer2.get();
    for (int i = 0; i < 1'000'000; i += 4096)
        ASSERT_EQ(p[i].sinceStart | p[i].delta | p[i].value | p[i].index, 0) << i;
}

TEST_F(CaptureFixture, BufferSizeChangedBeforeTheResetNeverWidensTheOldBuffers) {
    // The buffer size dialog writes the new size first; items taken in while
    // it is open still see the old buffers' size.
    Create([](CSettings& s) { s.m_nMaxBuffer = 8; });
    Settings().m_nMaxBuffer = 1024;
    for (int i = 0; i < 20; ++i)
        Feed(201, i);
    EXPECT_EQ(m_pCapture->GetCount(), 4);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer(), State().m_pBuffer1.get());
}

TEST_F(CaptureFixture, RefillShowsTheWholeBufferAndAnOlderRangeAddsNothing) {
    Create([](CSettings& s) {
        s.m_nDataDisplay = 0;
        s.m_nRefreshChars = 1;
    });
    FeedText(201, "abc");
    EXPECT_TRUE(Tick());
    FeedText(201, "de");
    m_host.ClearView(false);
    m_pCapture->RefillView();
    EXPECT_EQ(m_host.m_view.size(), 5u);
    EXPECT_EQ(State().m_nShown, 5);
    // A feed of records the refill already showed changes nothing.
    m_pCapture->OnShowRecords(3, 4);
    EXPECT_EQ(m_host.m_view.size(), 5u);
    FeedText(201, "f");
    m_pCapture->OnShowRecords(0, 9);
    ASSERT_EQ(m_host.m_view.size(), 6u);
    EXPECT_EQ(m_host.m_view.back().value, 'f');
}

// Items the readers posted before their ports closed belong to the run that
// ended: a layout switch stores them under its clocks before the new run
// starts; clearing the capture drops them with it.
TEST_F(CaptureFixture, ItemsPostedBeforeTheCloseAreTimedOnTheirOwnRun) {
    Create([](CSettings& s) { s.m_nDataDisplay = 0; });
    m_host.m_checked[ID_CAPTURE_STOP] = false;
    m_pCapture->m_llNow = 5000;
    m_pCapture->UpdateCaptureState();
    m_pCapture->PostReceivedChars({{201, 'a', 5100}, {202, 'b', 5200}});
    // The layout switch: close, a new view filled from the buffer, reopen.
    m_pCapture->ClosePorts();
    m_host.m_view.clear();
    m_pCapture->RefillView();
    m_pCapture->m_llNow = 9000;
    m_pCapture->UpdateCaptureState();
    m_host.Pump();
    ASSERT_EQ(m_host.m_view.size(), 2u);
    EXPECT_EQ(m_host.m_view[0].sinceStart, 100);
    EXPECT_EQ(m_host.m_view[1].sinceStart, 200);
    EXPECT_EQ(m_pCapture->GetCount(), 0);

    // Clear capture: whatever was on its way goes with the capture.
    m_pCapture->PostReceivedChars({{201, 'c', 9100}});
    m_pCapture->m_llNow = 12000;
    m_pCapture->OnClearCapture();
    m_host.Pump();
    EXPECT_EQ(m_pCapture->GetCount(), 0);
    Feed(201, 'd', 12050);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].value, 'd');
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].sinceStart, 50);
}

TEST_F(CaptureFixture, BytesArrivingWhileAPortFailureIsShownAreTimedOnTheNewRun) {
    Create();
    m_host.m_checked[ID_CAPTURE_STOP] = false;
    m_pCapture->m_llNow = 5000;
    // COM201 and COM202 do not exist; while each box is open the other
    // port's traffic keeps coming.
    const std::string strFirstFailed = m_host.LoadString(IDS_FIRST_PORT_OPEN_FAILED);
    m_host.m_onMessageText = [&](const std::string& strText) {
        const bool bFirst = strText.rfind(strFirstFailed, 0) == 0;
        const int64_t t = m_pCapture->m_llNow += 30;
        m_pCapture->PostReceivedChars({{static_cast<uint8_t>(bFirst ? 202 : 201), 'x', t}});
        m_host.Pump();
    };
    m_pCapture->UpdateCaptureState();
    ASSERT_EQ(m_pCapture->GetCount(), 2);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[0].sinceStart, 30);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[1].sinceStart, 60);
    EXPECT_EQ(m_pCapture->GetCurrentBuffer()[1].delta, 60);
}
