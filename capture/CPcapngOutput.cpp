/*
 * Builds frames from captured records and writes them as packets to a file, a FIFO or standard
 * output. Open gets the descriptor, Begin sets up the frame stream and the writers, then Add and
 * CloseIdle bring in records and time, and Finish closes what is left. Frames pass from m_pFrames
 * to m_pFrameWriter in WriteClosed, with m_nWritten as the index of the next one due. The first
 * failure is final: HasEnded makes later calls write nothing, and Report gives the reason.
 */
#include "capture/CPcapngOutput.h"

#include "capture/DescriptorName.h"
#include "capture/PortDevice.h"
#include "core/CCaptureControl.h"
#include "core/FrameSettings.h"
#include "core/MessageText.h"
#include "pcapng/CPcapngFrameWriter.h"
#include "pcapng/CPcapngWriter.h"
#include "res/Version.h"
#include "settings/CSettings.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsRegularFile(int nFd) {
    struct stat info {};
    return ::fstat(nFd, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

CPcapngOutput::CPcapngOutput(std::string strPath, bool bExtcap)
    : m_strPath(std::move(strPath)), m_bExtcap(bExtcap) {}

CPcapngOutput::~CPcapngOutput() {
    if (m_bOwnFd)
        ::close(m_nFd);
}

bool CPcapngOutput::Open() {
    if (m_strPath == "-") {
        m_nFd = STDOUT_FILENO;
        return true;
    }
    // Not truncated yet: a run whose ports fail leaves a file that was
    // there as it was.
    m_nFd = ::open(m_strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    m_bMade = m_nFd >= 0;
    // Without O_NONBLOCK, so opening a FIFO waits here until it has a reader.
    if (!m_bMade && errno == EEXIST)
        m_nFd = ::open(m_strPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (m_nFd < 0) {
        std::fprintf(stderr, "vomar-capture: %s cannot be created: %s\n", m_strPath.c_str(),
                     SystemReason(static_cast<uint32_t>(errno), false).c_str());
        return false;
    }
    m_bOwnFd = true;
    return true;
}

void CPcapngOutput::Abandon() {
    if (m_bMade)
        ::unlink(m_strPath.c_str());
    m_bMade = false;
}

bool CPcapngOutput::Begin(const CCaptureControl& capture, const FrameOptions& options) {
    const bool bFile = IsRegularFile(m_nFd);
    // Standard output is not truncated even when it is redirected to a file, so what that file
    // already holds stays.
    if (bFile && m_bOwnFd && ::ftruncate(m_nFd, 0) != 0) {
        m_nOpenError = errno;
        return false;
    }
    // A pipe, FIFO or terminal gets each frame as it closes; a file gathers
    // them into large writes.
    m_pWriter = std::make_unique<CPcapngWriter>(m_nFd, !bFile);
    m_pFrameWriter =
        std::make_unique<CPcapngFrameWriter>(*m_pWriter, capture.GetRunStartWallMicros());
    m_pFrames = std::make_unique<CFrameStream>(options);
    const CSettings& settings = capture.GetSettings();
    const SerialLineParams line = LineParamsFromSettings(settings);
    const SPcapngPort ports[] = {
        {static_cast<uint8_t>(settings.m_nFirstPort),
         PortDeviceUtf8(settings, settings.m_nFirstPort), line},
        {static_cast<uint8_t>(settings.m_nSecondPort),
         PortDeviceUtf8(settings, settings.m_nSecondPort), line},
    };
    // The same port twice is one interface.
    const size_t nPorts = ports[0].nPort == ports[1].nPort ? 1 : 2;
    const std::string strApplication = std::string("vomar-capture ") + kVomarVersion;
    // The reader of a pipe gets the head at once, before any frame has closed; for a file it is
    // not flushed here.
    return m_pFrameWriter->Begin(strApplication, std::span(ports, nPorts)) &&
           (bFile || m_pWriter->Flush());
}

void CPcapngOutput::Add(std::span<const ComRecord> records) {
    if (!m_pFrames || HasEnded())
        return;
    m_pFrames->Add(records);
    WriteClosed();
}

void CPcapngOutput::Restart() {
    if (!m_pFrames)
        return;
    m_pFrames->Reset();
    // Must go back together with the stream: with 40 frames written before, new frames 0 to 39
    // would otherwise be skipped. Packets already written stay in the output.
    m_nWritten = 0;
}

void CPcapngOutput::CloseIdle(int64_t llNowTicks) {
    if (!m_pFrames || HasEnded())
        return;
    m_pFrames->CloseIdle(llNowTicks);
    WriteClosed();
}

void CPcapngOutput::Finish() {
    if (!m_pFrames || HasEnded())
        return;
    // The order matters: the last open frame has to close before it can be written, and only then
    // can the writer's gathered bytes go out complete.
    m_pFrames->Flush();
    WriteClosed();
    m_pWriter->Flush();
}

void CPcapngOutput::WriteClosed() {
    for (; m_nWritten < m_pFrames->GetCount(); ++m_nWritten) {
        // A frame refused while the writer itself still works is passed over; after a failure the
        // index stays put. With 5 frames closed and 3 written, frames 3 and 4 go out.
        if (!m_pFrameWriter->Write(m_pFrames->GetFrame(m_nWritten)) && m_pWriter->HasFailed())
            return;
    }
}

bool CPcapngOutput::HasEnded() const {
    return m_nOpenError != 0 || (m_pWriter && m_pWriter->HasFailed());
}

bool CPcapngOutput::Report() const {
    if (!HasEnded())
        return true;
    // A failed truncation ends Begin before the writer exists, so its error is looked at first and
    // the packet count below allows for a null m_pWriter.
    const int nError = m_nOpenError != 0 ? m_nOpenError : m_pWriter->GetLastError();
    // Wireshark closes its FIFO to stop a capture.
    if (m_bExtcap && nError == EPIPE)
        return true;
    std::fprintf(stderr, "vomar-capture: %s cannot be written: %s (%llu packets written)\n",
                 Name().c_str(), SystemReason(static_cast<uint32_t>(nError), false).c_str(),
                 static_cast<unsigned long long>(m_pWriter ? m_pWriter->GetPacketsWritten() : 0));
    return false;
}

std::string CPcapngOutput::Name() const {
    return m_strPath == "-" ? "the frames on " + DescriptorName(m_nFd) : m_strPath;
}
