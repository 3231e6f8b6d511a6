#include "core/CaptureRecordCheck.h"

#include "records/ValueCodes.h"

#include <limits>

namespace {

// The largest interface number: port labels show the number as a signed
// byte.
constexpr int kMaxPort = 127;

bool IsInterface(int nPort) {
    return nPort >= 1 && nPort <= kMaxPort;
}

// The first tick count whose clock reading wraps: the clock shows the low
// 32 bits of the milliseconds, and a millisecond is frequency / 1000 ticks
// (one tick at 1000 or less), truncated as the clock divides.
int64_t WrappingTicks(int64_t llFrequency) {
    const __int128 llTicksPerMs = llFrequency > 1000 ? llFrequency / 1000 : 1;
    const __int128 llLimit = (static_cast<__int128>(1) << 32) * llTicksPerMs;
    const __int128 llMax = std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(llLimit < llMax ? llLimit : llMax);
}

} // namespace

size_t DropDamagedRecords(std::span<ComRecord> records, int64_t llFrequency,
                          CDamagedRecords& damaged) {
    const int64_t llWrap = WrappingTicks(llFrequency);
    size_t nKept = 0;
    for (const ComRecord& record : records) {
        if (!IsInterface(record.firstPort) || !IsInterface(record.secondPort) ||
            (record.port != record.firstPort && record.port != record.secondPort)) {
            ++damaged.nPort;
        } else if ((record.value < 0 || record.value > 255) && !IsLineEvent(record.value)) {
            ++damaged.nValue;
        } else if (record.delta < 0 || record.sinceStart < record.delta ||
                   record.sinceStart >= llWrap) {
            ++damaged.nTime;
        } else {
            records[nKept++] = record;
        }
    }
    return nKept;
}
