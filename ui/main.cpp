#include "ui/CMainFrame.h"
#include "ui/CSignalCloser.h"
#include "ui/CVomarApp.h"

#include <QApplication>

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer builds: the font library keeps one-time allocations until
// the process ends; they are not the program's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

#if defined(__SANITIZE_THREAD__)
// In the thread-checking build: Qt's own threads (the font database, the
// platform plugin) share data inside libraries the checker does not see
// into; what it reports there is not the program's.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Gui.so\nrace:libQt6Core.so\nrace:libQt6Widgets.so\n"
           "race:libfontconfig.so\nrace:libglib-2.0.so\n";
}
#endif

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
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
