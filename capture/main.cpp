// vomar-capture: the capture of the window program without its window.
#include "capture/CCaptureRun.h"
#include "capture/CHeadlessHost.h"
#include "capture/CPcapngOutput.h"
#include "capture/CaptureOptions.h"
#include "capture/DataLossReport.h"
#include "capture/ExtcapAnswers.h"
#include "core/CCaptureControl.h"
#include "core/MessageText.h"
#include "platform/CSerialDeviceMap.h"
#include "platform/StdDescriptors.h"
#include "render/TimeFormat.h"
#include "res/Version.h"
#include "settings/CSettings.h"
#include "settings/SettingsPath.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ExitFileFailed: a capture file, the frames or the log could not be
// written in full.
enum EExit {
    ExitDone = 0,
    ExitFileFailed = 1,
    ExitUsage = 2,
    ExitPortFailed = 3,
    ExitDataLost = 4
};

volatile std::sig_atomic_t g_nSignal = 0;

void OnSignal(int nSignal) {
    g_nSignal = nSignal;
}

// The window program's settings file: the same rule applied to a "vomar"
// beside this executable, so both read the same VOMAR.INI.
std::string WindowSettingsPath() {
    const std::string strExe = ExecutablePath();
    if (strExe.empty())
        return {};
    const std::filesystem::path sibling = std::filesystem::path(strExe).parent_path() / "vomar";
    return ChooseSettingsPath(sibling.string(), ConfigSettingsFolder());
}

int Usage(const std::string& strError) {
    std::fprintf(stderr, "vomar-capture: %s\n%s", strError.c_str(), kCaptureUsage);
    return ExitUsage;
}

// SIGINT, SIGTERM and SIGHUP end the run with its files written. A hang-up
// ignored from the start (nohup) stays ignored. The same signal a second
// time ends the program at once: the way out of a run whose output blocks,
// as on a pipe whose reader stopped reading without closing it.
void CatchSignals() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction hangUp {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &action, nullptr);
    // A closed pipe on the log lines or the frames is a failed write
    // (EPIPE), reported like any other, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
}

int AnswerExtcap(const SCaptureOptions& options, const CSettings& settings) {
    const std::string strAnswer =
        AnswerExtcapQuery(options.m_eExtcapQuery, settings, options.m_strCaptureFilter);
    if (std::fputs(strAnswer.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "vomar-capture: standard output: %s\n", std::strerror(errno));
        return ExitFileFailed;
    }
    return ExitDone;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything is opened: a port given a closed descriptor's number
    // would receive the log and the messages.
    if (!OpenStandardDescriptors())
        return ExitFileFailed;
    SCaptureOptions options;
    std::string strError;
    if (!ParseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc), options, strError))
        return Usage(strError);
    if (options.m_bHelp) {
        std::fputs(kCaptureUsage, stdout);
        return ExitDone;
    }
    if (options.m_bVersion) {
        std::printf("vomar-capture %s\n", kVomarVersion);
        return ExitDone;
    }
    // Wireshark asks these whenever it lists its interfaces; only the
    // capture dialog's fields need the settings.
    if (options.m_eExtcapQuery != EExtcapQuery::None &&
        options.m_eExtcapQuery != EExtcapQuery::Config)
        return AnswerExtcap(options, CSettings(std::string()));

    const std::string strSettings =
        options.m_strSettings.empty() ? WindowSettingsPath() : options.m_strSettings;
    if (!options.m_strSettings.empty() && ::access(strSettings.c_str(), R_OK) != 0)
        return Usage(strSettings + ": " + SystemReason(static_cast<uint32_t>(errno), false));
    auto pSettings = std::make_unique<CSettings>(strSettings);
    // No settings file yet is the first run: every setting has its default.
    if (!pSettings->Load() &&
        !(options.m_strSettings.empty() && pSettings->GetLastError() == ENOENT))
        return Usage(strSettings + ": " +
                     SystemReason(static_cast<uint32_t>(pSettings->GetLastError()), false));
    // Found now, not after a capture that would then be lost.
    if (!options.m_strOut.empty() && !CCaptureRun::CheckFiles(options.m_strOut))
        return ExitFileFailed;
    ApplyCaptureOptions(options, *pSettings);
    if (options.m_eExtcapQuery == EExtcapQuery::Config)
        return AnswerExtcap(options, *pSettings);
    SetSerialDeviceMap(pSettings->m_devices);
    // Ignored before a FIFO is opened: Wireshark may go away meanwhile.
    CatchSignals();
    std::unique_ptr<CPcapngOutput> pFrames;
    if (!options.m_strPcapng.empty()) {
        pFrames = std::make_unique<CPcapngOutput>(options.m_strPcapng, options.m_bExtcapCapture);
        if (!pFrames->Open())
            return ExitFileFailed;
    }

    CHeadlessHost host;
    CCaptureControl capture(host);
    host.SetCapture(&capture);
    capture.SetEndWithBuffer(true);
    capture.OnCreateCapture(std::move(pSettings));
    capture.UpdateCaptureState();
    if (!capture.ArePortsOpen()) {
        capture.OnClose();
        if (pFrames)
            pFrames->Abandon();
        return ExitPortFailed;
    }
    if (pFrames)
        pFrames->Begin(capture,
                       CaptureFrameOptions(options, capture.GetSettings(), CounterFrequency()));

    // Beyond a century is no limit, and would overflow the clock.
    const bool bTimed = options.m_dDuration > 0 && options.m_dDuration < 3e9;
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(bTimed ? options.m_dDuration : 0));
    const auto endRequested = [&] {
        return g_nSignal != 0 || (bTimed && std::chrono::steady_clock::now() >= end);
    };
    CCaptureRun run(capture, host, options.m_bLog ? STDOUT_FILENO : -1,
                    ::isatty(STDERR_FILENO) ? stderr : nullptr, endRequested);
    run.SetFrameOutput(pFrames.get());
    const auto framesEnded = [&] { return pFrames && pFrames->HasEnded(); };
    host.Run(
        [&] {
            run.Follow();
            run.ShowStatus(false);
            return endRequested() || capture.HasEnded() || run.HasLogFailed() || framesEnded();
        },
        20);
    // What the readers had posted still belongs to the capture.
    capture.ClosePorts();
    run.Follow();
    run.ShowStatus(true);
    if (pFrames)
        pFrames->Finish();
    const bool bFramed = !pFrames || pFrames->Report();
    const bool bLogged = run.ReportLog();
    const bool bWritten = options.m_strOut.empty() || run.WriteFiles(options.m_strOut);
    // A capture with holes must not end as a clean one.
    const bool bLost = ReportDataLoss(capture, host);
    capture.OnClose();
    if (!bWritten || !bLogged || !bFramed)
        return ExitFileFailed;
    return bLost ? ExitDataLost : ExitDone;
}
