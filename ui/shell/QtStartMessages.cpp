#include "ui/shell/QtStartMessages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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

void HoldQtStartMessages() {
    s_pPreviousHandler = qInstallMessageHandler(HoldMessage);
}

void ReleaseQtStartMessages() {
    ReleaseMessages();
}
