/*
 * Checks the search for a run of bytes and for line events in a list of records. Records() turns a
 * short text into the list, and the searches answer with indexes into it. A byte run has to come
 * from one port: records of the other port in between are stepped over, while an event on the same
 * port breaks the run. Direction and start index decide which match is taken when there are
 * several.
 */
#include "records/RecordSearch.h"
#include "records/ValueCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A run of records written as "port:value" pairs, a value in hex or an
// event code in decimal with a leading '#': "1:41 2:42 1:#9010".
std::vector<ComRecord> Records(const std::string& strText) {
    std::vector<ComRecord> records;
    // For "1:41 2:42" the port is read at 0 and the value from 2 to 4; the blank at 4 is then
    // skipped and the next record starts at 5.
    size_t i = 0;
    while (i < strText.size()) {
        if (strText[i] == ' ') {
            ++i;
            continue;
        }
        ComRecord record;
        record.port = static_cast<uint8_t>(strText[i] - '0');
        // Steps over the port digit and the colon, so a port has exactly one digit here.
        i += 2;
        const size_t nEnd = strText.find(' ', i);
        // For the last record nEnd is npos; the length is then huge and substr cuts it at the end
        // of the text.
        const std::string strValue = strText.substr(i, nEnd - i);
        record.value = static_cast<int16_t>(strValue[0] == '#' ? std::stoi(strValue.substr(1))
                                                               : std::stoi(strValue, nullptr, 16));
        records.push_back(record);
        i = nEnd == std::string::npos ? strText.size() : nEnd;
    }
    return records;
}

struct CFindCase {
    // Becomes part of the test's name, so it must be unique in the list and made of letters and
    // digits.
    const char* pszName;
    const char* pszRecords;
    std::vector<uint8_t> sequence;
    // 0 accepts a run on either port, but never one mixed from both.
    int nPort;
    // Limits where a run may start, not where it ends: forwards the start is at or after this
    // index, backwards at or before it.
    int nFrom;
    bool bForward;
    // Indexes of the matching records, one for each byte of the sequence; empty when nothing is
    // found. They need not be adjacent, as {0, 3} shows.
    std::vector<int> expected;
};

class FindSequenceTest : public ::testing::TestWithParam<CFindCase> {};

TEST_P(FindSequenceTest, FindsTheRunOfOnePort) {
    const CFindCase& c = GetParam();
    const std::vector<ComRecord> records = Records(c.pszRecords);
    EXPECT_EQ(FindSequence(records, c.sequence, c.nPort, c.nFrom, c.bForward), c.expected);
}

// In OverlappingRuns the try from record 0 fails at record 2, which holds 41 instead of 42. The
// search has to go back to record 1 to find {1, 2, 3}; going on after the failed record would miss
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindSequenceTest,
    ::testing::Values(
        CFindCase{"Plain", "1:41 1:42 1:43", {0x42, 0x43}, 0, 0, true, {1, 2}},
        CFindCase{"OtherPortBetweenDoesNotBreak",
                  "1:41 2:10 2:11 1:42",
                  {0x41, 0x42},
                  0,
                  0,
                  true,
                  {0, 3}},
        CFindCase{"TwoPortsNeverCombine", "1:41 2:42 1:43", {0x41, 0x42}, 0, 0, true, {}},
        CFindCase{"EventOfThePortBreaks", "1:41 1:#9010 1:42", {0x41, 0x42}, 0, 0, true, {}},
        CFindCase{
            "EventOfTheOtherPortDoesNot", "1:41 2:#1001 1:42", {0x41, 0x42}, 0, 0, true, {0, 2}},
        CFindCase{
            "PortFilterSkipsTheOther", "2:41 2:42 1:41 1:42", {0x41, 0x42}, 1, 0, true, {2, 3}},
        CFindCase{"PortFilterFindsNothingElsewhere", "2:41 2:42", {0x41, 0x42}, 1, 0, true, {}},
        // Either port: the match that starts first, though the other ends
        // first.
        CFindCase{
            "EitherTakesTheEarlierStart", "2:41 1:41 1:42 2:42", {0x41, 0x42}, 0, 0, true, {0, 3}},
        CFindCase{"ForwardStartsAtFrom", "1:41 1:42 1:41 1:42", {0x41, 0x42}, 0, 1, true, {2, 3}},
        CFindCase{
            "OverlappingRuns", "1:41 1:41 1:41 1:42", {0x41, 0x41, 0x42}, 0, 0, true, {1, 2, 3}},
        CFindCase{"BackwardTakesTheLastStartAtOrBeforeFrom",
                  "1:41 1:42 1:41 1:42",
                  {0x41, 0x42},
                  0,
                  2,
                  false,
                  {2, 3}},
        CFindCase{
            "BackwardSkipsLaterStarts", "1:41 1:42 1:41 1:42", {0x41, 0x42}, 0, 1, false, {0, 1}},
        // A run that starts before nFrom but ends after it is still found
        // backwards.
        CFindCase{"BackwardRunReachingPastFrom",
                  "1:41 2:00 2:00 1:42",
                  {0x41, 0x42},
                  0,
                  1,
                  false,
                  {0, 3}},
        CFindCase{"BackwardEitherTakesTheLaterStart",
                  "1:41 2:41 1:42 2:42",
                  {0x41, 0x42},
                  0,
                  3,
                  false,
                  {1, 3}},
        CFindCase{"NotFound", "1:41 1:42", {0x43}, 0, 0, true, {}},
        CFindCase{"EmptySequence", "1:41", {}, 0, 0, true, {}},
        CFindCase{"ZeroByteIsAByte", "1:00 1:01", {0x00, 0x01}, 0, 0, true, {0, 1}}),
    [](const ::testing::TestParamInfo<CFindCase>& info) { return info.param.pszName; });

TEST(FindLineEvent, EveryEventCodeCountsAndNoByteDoes) {
    for (const int nValue : {1001, 9010, 9011, 9012, 9013, 9014, 9015})
        EXPECT_TRUE(IsLineEvent(nValue)) << nValue;
    for (const int nValue : {0, 255, 256, 1000, 1002, 9009, 9016, -1})
        EXPECT_FALSE(IsLineEvent(nValue)) << nValue;

    // The events stand at indexes 1 and 3, on different ports; this search takes no port and finds
    // both.
    const std::vector<ComRecord> records = Records("1:41 2:#9014 1:42 1:#1001 2:43");
    // Start indexes just outside the list, -1 and 5, are allowed and give -1, the same answer as a
    // search that finds nothing.
    struct {
        int nFrom;
        bool bForward;
        int nExpected;
    } const kCases[] = {{0, true, 1},  {2, true, 3},   {4, true, -1},   {4, false, 3},
                        {2, false, 1}, {0, false, -1}, {-1, false, -1}, {5, true, -1}};
    for (const auto& c : kCases)
        EXPECT_EQ(FindLineEvent(records, c.nFrom, c.bForward), c.nExpected)
            << c.nFrom << (c.bForward ? " forward" : " backward");
}

} // namespace
