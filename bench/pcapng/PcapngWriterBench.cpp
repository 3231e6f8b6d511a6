// CPcapngWriter's throughput in bytes of frames per second: frames of one
// size into a file in /tmp (the page cache, so the writer's own cost shows,
// not the disk's) and into /dev/null; every 16th frame a line event with
// comment and flags, as a busy line has them. The requirement is at least
// 50 MB/s of frames.
#include "pcapng/CPcapngWriter.h"
#include "pcapng/PcapngLineEvent.h"
#include "records/ValueCodes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

void WriteFrames(benchmark::State& state, const char* pszPath, bool bFlushEach) {
    const auto nFrameBytes = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> frame(nFrameBytes);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 7);
    const SPcapngLineEvent event = PcapngLineEvent(VALUE_FRAMING);
    const int nFd = ::open(pszPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (nFd < 0) {
        state.SkipWithError("cannot open the output");
        return;
    }
    CPcapngWriter writer(nFd, bFlushEach);
    writer.WriteSectionHeader("bench");
    writer.AddInterface("COM1", "/dev/ttyUSB0 115200 8N1");
    writer.AddInterface("COM2", "/dev/ttyUSB1 115200 8N1");
    uint64_t llTime = 1700000000000000;
    uint64_t llBytes = 0;
    int64_t llPackets = 0;
    uint64_t llPacketsKept = 0;
    for (auto _ : state) {
        // 1024 frames a round keeps the loop's own cost out of the figure.
        for (uint32_t i = 0; i < 1024; ++i) {
            const bool bOk = (i % 16 == 15) ? writer.WritePacket(i & 1, ++llTime, {},
                                                                 event.strComment, event.nFlags)
                                            : writer.WritePacket(i & 1, ++llTime, frame);
            if (!bOk) {
                state.SkipWithError("write failed");
                break;
            }
            llBytes += (i % 16 == 15) ? 0 : nFrameBytes;
            ++llPackets;
        }
        // A file in the page cache can grow without end; start it afresh.
        if (writer.GetPacketsWritten() > llPacketsKept + 4'000'000 && !bFlushEach) {
            if (!writer.Flush() || ::ftruncate(nFd, 0) != 0 || ::lseek(nFd, 0, SEEK_SET) != 0) {
                state.SkipWithError("cannot start the file afresh");
                break;
            }
            llPacketsKept = writer.GetPacketsWritten();
        }
    }
    writer.Flush();
    ::close(nFd);
    if (pszPath[1] == 't')
        ::unlink(pszPath);
    state.SetBytesProcessed(static_cast<int64_t>(llBytes));
    state.SetItemsProcessed(llPackets);
}

void ToTmpFile(benchmark::State& state) {
    WriteFrames(state, "/tmp/vomar-bench.pcapng", false);
}
void ToDevNull(benchmark::State& state) {
    WriteFrames(state, "/dev/null", false);
}
// vomar-capture --pcapng - writes each frame at once: one system call each.
void ToDevNullFlushingEach(benchmark::State& state) {
    WriteFrames(state, "/dev/null", true);
}

} // namespace

BENCHMARK(ToTmpFile)->Arg(8)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(ToDevNull)->Arg(8)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(ToDevNullFlushingEach)->Arg(8)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK_MAIN();
