/*
 * Feeds scripted records to a CTrigger and compares what it decides for them with an expected
 * string. Decisions turns a row's steps into ComRecords, passes them to Step one at a time and
 * writes one word per step, so a whole run of states is checked by one comparison. The second test
 * looks directly at what that string hides: the times of the start records, the rewritten sequence
 * texts and IsCapturing. A fresh trigger is loaded for each row, so no state passes from one row
 * to the next.
 */
#include "core/CTrigger.h"
#include "records/ValueCodes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// strStart and strStop are hex byte pairs, so "4142" is A followed by B, and an empty text means
// that there is no such sequence. The last two members have defaults, so a row names them only
// when it needs other values.
struct TriggerCase {
    const char* pszName;
    std::string strStart;
    std::string strStop;
    // Space-separated steps: a character arrives on port 1, ^c on port 2,
    // # is a break on port 1, | resets the trigger.
    std::string strSteps;
    // One word per step: D dropped, S stored, P stored and stopped, T[..]
    // started with these start records (T[..]P: and stopped at once), | reset.
    std::string strExpected;
    bool bEnabled = true;
    int nTriggerPort = 1;
};

std::string Decisions(CTrigger& trigger, const TriggerCase& c) {
    std::istringstream steps(c.strSteps);
    std::string strStep;
    std::string strOut;
    int64_t llTime = 0;
    while (steps >> strStep) {
        if (!strOut.empty())
            strOut += ' ';
        if (strStep == "|") {
            // The loaded sequences have to survive this: nothing here loads them again, yet rows
            // with a | expect a new start after it.
            trigger.Reset();
            strOut += '|';
            continue;
        }
        ComRecord record;
        // The first character picks the port and the last one gives the value. So ^x is an x on
        // port 2, and ^# is a plain # character there, not a break.
        record.port = strStep[0] == '^' ? 2 : 1;
        record.value = static_cast<int16_t>(strStep == "#" ? int{VALUE_BREAK} : strStep.back());
        record.sinceStart = ++llTime;
        const CTrigger::EAction eAction = trigger.Step(record, c.bEnabled, c.nTriggerPort);
        switch (eAction) {
        case CTrigger::EAction::Drop:
            strOut += 'D';
            break;
        case CTrigger::EAction::Store:
            strOut += 'S';
            break;
        case CTrigger::EAction::StoreAndStop:
            strOut += 'P';
            break;
        case CTrigger::EAction::Start:
        case CTrigger::EAction::StartAndStop:
            strOut += "T[";
            // Read straight after the Step that started the capture, before a further Step can
            // change the window.
            for (int k = 0; k < trigger.GetStartCount(); ++k)
                strOut += static_cast<char>(trigger.GetStartRecord(k).value);
            strOut += ']';
            if (eAction == CTrigger::EAction::StartAndStop)
                strOut += 'P';
            break;
        }
    }
    return strOut;
}

} // namespace

TEST(Trigger, DecidesEachRecordFromTheSequencesAndItsState) {
    // In the second row ^y comes on port 2 between A and B. Port 1 alone still reads A B, so B
    // gives T[AB], and ^y was dropped and is not among the start records.
    const TriggerCase cases[] = {
        {"off stores everything", "41", "42", "x ^y A B #", "S S S S S", false},
        {"start waits on the trigger port, the other port breaks no sequence", "4142", "",
         "x ^o A ^y B A B ^z B", "D D D D T[AB] S S S S"},
        {"a start window that wrapped gives its records oldest first", "414243", "", "x y A B C",
         "D D D D T[ABC]"},
        {"stop ends and the start window fills from empty", "4142", "5A", "A B Z A Z B A B",
         "D T[AB] P D D D D T[AB]"},
        {"other port stored while capturing, dropped while waiting", "41", "5A59",
         "A 1 ^x Z Y ^d z", "T[A] S S S P D D"},
        {"only trigger port characters step the stop window", "41", "5A59", "A Z ^Y # Y",
         "T[A] S S S P"},
        {"trigger port events are stored but step no window", "4142", "", "A # ^# B",
         "D S D T[AB]"},
        // A stale full window would match again at once.
        {"the stop window is emptied while waiting", "41", "5A5A", "A Z Z A Z Z",
         "T[A] S P T[A] S P"},
        {"the start window is emptied while capturing", "4141", "5A", "A A Z A A",
         "D T[AA] P D T[AA]"},
        {"an empty start sequence starts once until reset, on the record that starts it", "", "5A",
         "^q s a Z m | t u", "D T[s] S P D | T[t] S"},
        {"an empty start sequence's first record begins the stop sequence", "", "5A59", "^q Z Y a",
         "D T[Z] P D"},
        {"an empty start sequence's first record may be the whole stop sequence", "", "5A",
         "^q Z Z | Z", "D T[Z]P D | T[Z]P"},
        {"without a stop sequence the capture never ends", "41", "", "A Z Z ^Z", "T[A] S S S"},
        {"a trigger port of neither interface keeps nothing", "41", "", "A ^A #", "D D D", true, 3},
    };
    for (const TriggerCase& c : cases) {
        CTrigger trigger;
        // LoadSequences may rewrite the strings it is given, as the next test shows, so it gets
        // copies of the row's const texts.
        std::string strStart = c.strStart;
        std::string strStop = c.strStop;
        trigger.LoadSequences(strStart, strStop);
        EXPECT_EQ(Decisions(trigger, c), c.strExpected) << c.pszName;
    }
}

TEST(Trigger, StartRecordsAreTheRecordsAsReceivedAndCapturingFollowsTheDecisions) {
    CTrigger trigger;
    // The blanks and the lower case letter are there on purpose: loading writes the texts back
    // without blanks and in upper case.
    std::string strStart = " 41 42 ";
    std::string strStop = "5a";
    trigger.LoadSequences(strStart, strStop);
    EXPECT_EQ(strStart, "4142");
    EXPECT_EQ(strStop, "5A");
    ComRecord a;
    a.port = 7;
    a.value = 'A';
    a.sinceStart = 1234;
    ComRecord b = a;
    b.value = 'B';
    b.sinceStart = 5678;
    EXPECT_EQ(trigger.Step(a, true, 7), CTrigger::EAction::Drop);
    EXPECT_FALSE(trigger.IsCapturing());
    EXPECT_EQ(trigger.Step(b, true, 7), CTrigger::EAction::Start);
    EXPECT_TRUE(trigger.IsCapturing());
    // Stops the test here on a wrong count, since record 1 is read below.
    ASSERT_EQ(trigger.GetStartCount(), 2);
    // This record was answered with Drop when it came, so a caller gets it back only from the
    // start records, with its own time of 1234.
    EXPECT_EQ(trigger.GetStartRecord(0).sinceStart, 1234);
    EXPECT_EQ(trigger.GetStartRecord(1).sinceStart, 5678);
    EXPECT_EQ(trigger.GetStartRecord(1).port, 7);
    ComRecord z = a;
    z.value = 'Z';
    EXPECT_EQ(trigger.Step(z, true, 7), CTrigger::EAction::StoreAndStop);
    EXPECT_FALSE(trigger.IsCapturing());
    // A reset while capturing waits for the start again.
    EXPECT_EQ(trigger.Step(a, true, 7), CTrigger::EAction::Drop);
    EXPECT_EQ(trigger.Step(b, true, 7), CTrigger::EAction::Start);
    trigger.Reset();
    EXPECT_FALSE(trigger.IsCapturing());
    // Z would have ended the capture with StoreAndStop; Drop shows that the reset really left the
    // capturing state.
    EXPECT_EQ(trigger.Step(z, true, 7), CTrigger::EAction::Drop);
}
