/*
 * Turns each request into one blocking D-Bus method call over Qt's shared system-bus connection
 * and reduces the outcome to a bool.
 */
#include "ui/shell/CRealtimeKit.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

constexpr int kTimeoutMs = 1000;

} // namespace

bool CallRealtimeKit(pid_t tid, bool bRealtime, int nValue) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.RealtimeKit1"),
                                       QStringLiteral("/org/freedesktop/RealtimeKit1"),
                                       QStringLiteral("org.freedesktop.RealtimeKit1"),
                                       bRealtime ? QStringLiteral("MakeThreadRealtime")
                                                 : QStringLiteral("MakeThreadHighPriority"));
    // The daemon's signatures: (t thread, u priority) and (t thread, i nice).
    call << QVariant::fromValue(static_cast<quint64>(tid));
    // The signatures differ in sign, so the same int is sent as unsigned or signed: a nice value
    // of -10 must stay negative.
    if (bRealtime) {
        call << QVariant::fromValue(static_cast<quint32>(nValue));
    } else {
        call << QVariant::fromValue(static_cast<qint32>(nValue));
    }
    // Block waits without running an event loop, so no Qt events are handled meanwhile.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
    // A timeout arrives as an error message, hence false too.
    return reply.type() == QDBusMessage::ReplyMessage;
}
