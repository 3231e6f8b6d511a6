#include "platform/ThreadPriority.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CRealtimeKit.h"
#include "ui/shell/CSignalCloser.h"
#include "ui/shell/CVomarApp.h"
#include "ui/shell/QtStartMessages.h"

#include <QApplication>

int main(int argc, char* argv[]) {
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
