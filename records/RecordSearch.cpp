#include "records/RecordSearch.h"

#include "records/ValueCodes.h"

#include <algorithm>
#include <array>

namespace {

// Knuth-Morris-Pratt over the records of one port, so each record is looked
// at once whatever the sequence: fail[k] is the length of the longest
// proper border of the first k bytes.
std::vector<int> FailureTable(const std::vector<uint8_t>& pattern) {
    std::vector<int> fail(pattern.size() + 1, 0);
    int k = 0;
    for (size_t i = 1; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[static_cast<size_t>(k)])
            k = fail[static_cast<size_t>(k)];
        if (pattern[i] == pattern[static_cast<size_t>(k)])
            ++k;
        fail[i + 1] = k;
    }
    return fail;
}

// The first match on nPort met while walking from nStart in the direction
// of nStep; the pattern is given in walking order. bAccept decides whether
// the position where the walk completes a match qualifies. Positions come
// back in walking order.
template <typename Accept>
std::vector<int> WalkPort(std::span<const ComRecord> records, const std::vector<uint8_t>& pattern,
                          const std::vector<int>& fail, int nPort, int nStart, int nStep,
                          Accept bAccept) {
    const int nLength = static_cast<int>(pattern.size());
    const int nRecords = static_cast<int>(records.size());
    // The positions of the last nLength records of this port.
    std::vector<int> ring(static_cast<size_t>(nLength));
    int nSeen = 0;
    int k = 0;
    for (int i = nStart; i >= 0 && i < nRecords; i += nStep) {
        const ComRecord& record = records[static_cast<size_t>(i)];
        if (record.port != nPort)
            continue;
        ring[static_cast<size_t>(nSeen % nLength)] = i;
        ++nSeen;
        if (record.value < 0 || record.value > 255) {
            k = 0;
            continue;
        }
        const auto byte = static_cast<uint8_t>(record.value);
        while (k > 0 && byte != pattern[static_cast<size_t>(k)])
            k = fail[static_cast<size_t>(k)];
        if (byte == pattern[static_cast<size_t>(k)])
            ++k;
        if (k == nLength) {
            std::vector<int> match(static_cast<size_t>(nLength));
            for (int j = 0; j < nLength; ++j)
                match[static_cast<size_t>(j)] =
                    ring[static_cast<size_t>((nSeen - nLength + j) % nLength)];
            if (bAccept(match.back()))
                return match;
            k = fail[static_cast<size_t>(k)];
        }
    }
    return {};
}

} // namespace

std::vector<int> FindSequence(std::span<const ComRecord> records, std::span<const uint8_t> sequence,
                              int nPort, int nFrom, bool bForward) {
    const int nRecords = static_cast<int>(records.size());
    if (sequence.empty() || nRecords == 0)
        return {};
    std::array<bool, 256> ports{};
    if (nPort != 0) {
        if (nPort < 0 || nPort > 255)
            return {};
        ports[static_cast<size_t>(nPort)] = true;
    } else {
        for (const ComRecord& record : records)
            ports[record.port] = true;
    }

    std::vector<uint8_t> pattern(sequence.begin(), sequence.end());
    if (!bForward)
        std::reverse(pattern.begin(), pattern.end());
    const std::vector<int> fail = FailureTable(pattern);

    std::vector<int> best;
    for (int nCandidate = 0; nCandidate < 256; ++nCandidate) {
        if (!ports[static_cast<size_t>(nCandidate)])
            continue;
        std::vector<int> match;
        if (bForward) {
            // Walking forwards from nFrom, the first match completed is the
            // one of this port that starts first.
            match = WalkPort(records, pattern, fail, nCandidate, std::max(nFrom, 0), 1,
                             [](int) { return true; });
        } else {
            // Walking backwards a match completes at its first record; one
            // that starts at or before nFrom may end after it, so the walk
            // starts at the end.
            match = WalkPort(records, pattern, fail, nCandidate, nRecords - 1, -1,
                             [nFrom](int nFirst) { return nFirst <= nFrom; });
            std::reverse(match.begin(), match.end());
        }
        if (match.empty())
            continue;
        if (best.empty() ||
            (bForward ? match.front() < best.front() : match.front() > best.front()))
            best = std::move(match);
    }
    return best;
}

int FindLineEvent(std::span<const ComRecord> records, int nFrom, bool bForward) {
    const int nRecords = static_cast<int>(records.size());
    const int nStep = bForward ? 1 : -1;
    for (int i = std::clamp(nFrom, -1, nRecords); i >= 0 && i < nRecords; i += nStep) {
        if (IsLineEvent(records[static_cast<size_t>(i)].value))
            return i;
    }
    return -1;
}
