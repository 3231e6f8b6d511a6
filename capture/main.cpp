// vomar-capture: the capture of the window program without its window.
#include "capture/CCaptureRun.h"
#include "capture/CHeadlessHost.h"
#include "capture/CaptureOptions.h"
#include "capture/ExtcapAnswers.h"
#include "core/CCaptureControl.h"
#include "core/MessageText.h"
#include "platform/CSerialDeviceMap.h"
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

enum EExit { ExitDone = 0, ExitFileFailed = 1, ExitUsage = 2, ExitPortFailed = 3 };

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

int AnswerExtcap(EExtcapQuery query, const CSettings& settings) {
    const std::string strAnswer = AnswerExtcapQuery(query, settings);
    if (std::fputs(strAnswer.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "vomar-capture: standard output: %s\n", std::strerror(errno));
        return ExitFileFailed;
    }
    return ExitDone;
}

} // namespace

int main(int argc, char** argv) {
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
        return AnswerExtcap(options.m_eExtcapQuery, CSettings(std::string()));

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
    ApplyCaptureOptions(options, *pSettings);
    if (options.m_eExtcapQuery == EExtcapQuery::Config)
        return AnswerExtcap(options.m_eExtcapQuery, *pSettings);
    SetSerialDeviceMap(pSettings->m_devices);

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed pipe on the log lines ends the capture with its files written.
    std::signal(SIGPIPE, SIG_IGN);

    CHeadlessHost host;
    CCaptureControl capture(host);
    host.SetCapture(&capture);
    capture.SetEndWithBuffer(true);
    capture.OnCreateCapture(std::move(pSettings));
    capture.UpdateCaptureState();
    if (!capture.ArePortsOpen()) {
        capture.OnClose();
        return ExitPortFailed;
    }

    CCaptureRun run(capture, host, options.m_bLog ? stdout : nullptr,
                    ::isatty(STDERR_FILENO) ? stderr : nullptr);
    // Beyond a century is no limit, and would overflow the clock.
    const bool bTimed = options.m_dDuration > 0 && options.m_dDuration < 3e9;
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(bTimed ? options.m_dDuration : 0));
    host.Run(
        [&] {
            run.Follow();
            run.ShowStatus(false);
            return g_nSignal != 0 || capture.HasEnded() || run.IsLogClosed() ||
                   (bTimed && std::chrono::steady_clock::now() >= end);
        },
        20);
    // What the readers had posted still belongs to the capture.
    capture.ClosePorts();
    run.Follow();
    run.ShowStatus(true);
    const bool bWritten = options.m_strOut.empty() || run.WriteFiles(options.m_strOut);
    capture.OnClose();
    return bWritten ? ExitDone : ExitFileFailed;
}
