#include "ui/CMainFrame.h"
#include "ui/CSignalCloser.h"
#include "ui/CVomarApp.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Qt's messages while the application object connects to the display. They
// are held back: without a display Qt ends with a fatal message and advice
// to reinstall, which helps no one, and the program says one line instead.
struct SHeldMessage {
    QtMsgType m_eType;
    QByteArray m_category;
    QString m_strText;
};
std::vector<SHeldMessage> s_heldMessages;
QtMessageHandler s_pPreviousHandler = nullptr;

std::string DisplayReason() {
    const char* pszX = std::getenv("DISPLAY");
    const char* pszWayland = std::getenv("WAYLAND_DISPLAY");
    const bool bX = pszX != nullptr && *pszX != '\0';
    const bool bWayland = pszWayland != nullptr && *pszWayland != '\0';
    if (!bX && !bWayland)
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    std::string strReason = "cannot connect to";
    if (bWayland)
        strReason += std::string(" WAYLAND_DISPLAY=") + pszWayland + (bX ? " or" : "");
    if (bX)
        strReason += std::string(" DISPLAY=") + pszX;
    return strReason;
}

void HoldMessage(QtMsgType eType, const QMessageLogContext& context, const QString& strText) {
    if (eType == QtFatalMsg) {
        // Nothing has been written yet, and nothing may be now: no settings,
        // no exit handlers of a half-made application.
        const std::string strLine =
            "vomar: no display found (" + DisplayReason() + "); Vomar needs a graphical session\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, strLine.data(), strLine.size());
        ::_exit(1);
    }
    s_heldMessages.push_back({eType, QByteArray(context.category), strText});
}

void ReleaseMessages() {
    qInstallMessageHandler(s_pPreviousHandler);
    for (const SHeldMessage& message : s_heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.m_category.constData());
        qt_message_output(message.m_eType, context, message.m_strText);
    }
    s_heldMessages.clear();
}

} // namespace

int main(int argc, char* argv[]) {
    // From the very start, so a signal while Qt is still starting up ends the
    // program as the close box does once there is a window to close.
    CSignalCloser::CatchSignals();

    s_pPreviousHandler = qInstallMessageHandler(HoldMessage);
    QApplication application(argc, argv);
    ReleaseMessages();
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
