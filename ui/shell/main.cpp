#include "platform/StdDescriptors.h"
#include "platform/ThreadPriority.h"
#include "res/Version.h"
#include "settings/SettingsPath.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CRealtimeKit.h"
#include "ui/shell/CSignalCloser.h"
#include "ui/shell/CVomarApp.h"
#include "ui/shell/QtStartMessages.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: vomar [-Embedding | -Automation] [Qt options]\n"
    "Vomar listens on two serial ports, never transmitting, and shows every byte\n"
    "and line event of both with its time, as a table or as two aligned lines.\n"
    "  -Embedding, -Automation  start without the splash picture (also with '/')\n"
    "  --help                   show this text and end\n"
    "  --version                show the version and end\n"
    "Qt's own options (-platform NAME, -style NAME, ...) apply as well.\n";

// --help and --version answer on standard output without a window, so they
// work where there is no display: 0 when one of them was given, -1 to go on.
int AnswerWithoutWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%sSettings file: %s\n", kUsage, DefaultSettingsPath().c_str());
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vomar %s\n", kVomarVersion);
            return 0;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before anything is opened: Qt's messages must not land in the signal
    // socket or on a port that took a closed descriptor's number.
    if (!OpenStandardDescriptors())
        return 1;
    if (const int nExit = AnswerWithoutWindow(argc, argv); nExit >= 0)
        return nExit;

    // From the very start, so a signal while Qt is still starting up ends the
    // program as the close box does once there is a window to close.
    CSignalCloser::CatchSignals();

    HoldQtStartMessages();
    QApplication application(argc, argv);
    ReleaseQtStartMessages();
    // Lets the desktop match the window with the menu entry vomar.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("vomar"));
    // Desktops without CAP_SYS_NICE or RLIMIT_RTPRIO grant the port readers
    // real time through RealtimeKit.
    SetRealtimeKitCall(&CallRealtimeKit);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    CVomarApp app;
    CSignalCloser closer;
    closer.Install();
    if (!app.InitInstance(arguments))
        return 1;
    closer.SetWindow(app.m_pMainFrame.get());
    const int nResult = QApplication::exec();
    // The frame goes before the application object: its destructor saves
    // the settings.
    app.ExitInstance();
    return nResult;
}
