/*
 * Exports records as a pcapng file and works out what that needs besides the frames: the ports as
 * interfaces and the system time at which the run began. The export builds the frames from the
 * records first, then writes the interfaces and the frames in order, and the first failed write
 * ends the loop.
 */
#include "core/FrameExport.h"

#include "frames/CFrameStream.h"
#include "platform/CSerialDeviceMap.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::vector<SPcapngPort> FrameExportPorts(std::span<const ComRecord> records,
                                          const SerialLineParams& line) {
    std::vector<SPcapngPort> ports;
    // Indexed by a port number held in a byte, so 256 entries cover each possible value.
    std::array<bool, 256> seen{};
    for (const ComRecord& record : records) {
        for (const uint8_t nPort : {record.firstPort, record.secondPort, record.port}) {
            if (seen[nPort])
                continue;
            seen[nPort] = true;
            ports.push_back({nPort, GetSerialDevicePath(nPort), line});
        }
    }
    return ports;
}

int64_t LoadedRunStartMicros(int64_t llFileMicros, std::span<const ComRecord> records,
                             int64_t llFrequency) {
    if (records.empty())
        return llFileMicros;
    // Relies on the last record being the latest: if it lies 2 s after the start, the result is
    // the file time less 2,000,000.
    return llFileMicros - TicksToMicroseconds(records.back().sinceStart, llFrequency);
}

namespace {

bool Fail(CCaptureFileError& error, CCaptureFileError::EStage eStage, int nError,
          const std::string& strPath) {
    error.m_eStage = eStage;
    error.m_nError = nError;
    error.m_strPath = strPath;
    return false;
}

} // namespace

bool ExportFramesFile(const std::string& strPath, std::span<const ComRecord> records,
                      const FrameOptions& options, std::string_view strApplication,
                      std::span<const SPcapngPort> ports, int64_t llRunStartMicros,
                      uint64_t& nPackets, CCaptureFileError& error) {
    error = {};
    nPackets = 0;
    // Non-blocking only for the open: a FIFO without a reader fails at once.
    UniqueFd file(
        ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!file.IsValid())
        return Fail(error, CCaptureFileError::Open, errno, strPath);
    struct stat info {};
    // Noted now, while the descriptor is open, because the cleanup after a failure depends on it.
    const bool bRegular = ::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode);
    const int nFlags = ::fcntl(file.Get(), F_GETFL);
    // With the flag left on, a write to a FIFO whose reader is slow would fail with EAGAIN instead
    // of waiting.
    if (nFlags < 0 || ::fcntl(file.Get(), F_SETFL, nFlags & ~O_NONBLOCK) != 0)
        return Fail(error, CCaptureFileError::Open, errno, strPath);

    CFrameStream stream(options);
    stream.Add(records);
    stream.Flush();
    CPcapngWriter writer(file.Get());
    CPcapngFrameWriter frames(writer, llRunStartMicros);
    bool bWritten = frames.Begin(strApplication, ports);
    for (size_t i = 0; bWritten && i < stream.GetCount(); ++i)
        bWritten = frames.Write(stream.GetFrame(i));
    bWritten = bWritten && writer.Flush();
    const int nError = bWritten ? 0 : writer.GetLastError();
    // A close is where a network file system reports a failed write.
    const bool bClosed = file.Close();
    if (bWritten && bClosed) {
        // Set on success only; after a failure the count stays 0.
        nPackets = writer.GetPacketsWritten();
        return true;
    }
    // A failed write takes precedence over a failed close. errno is the close's only if the
    // writing went well, and it is saved before unlink can change it.
    const int nCause = bWritten ? errno : nError;
    // Only a file this export made or replaced goes; a device such as
    // /dev/full stays.
    if (bRegular)
        ::unlink(strPath.c_str());
    return Fail(error, CCaptureFileError::Write, nCause, strPath);
}
