// RealtimeKit over D-Bus: a thread that may not raise itself (its
// CAP_SYS_NICE dropped, no RLIMIT_RTPRIO or RLIMIT_NICE) asks the daemon.
// The bus is a private dbus-daemon named as the system bus; the daemon's
// part is played by this process's main thread as RealtimeKit plays it: it
// checks the asker's RLIMIT_RTTIME and raises the thread with its own
// privilege, or refuses with an error.
#include "platform/ThreadPriority.h"
#include "tests/support/DropCapSysNice.h"
#include "ui/shell/CRealtimeKit.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString kService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kPath = QStringLiteral("/org/freedesktop/RealtimeKit1");

class CKitDaemon : public QDBusVirtualObject {
  public:
    bool m_bGrantRealtime = true;
    std::vector<std::string> m_calls; // member and signature of each call

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != kService) {
            return false;
        }
        const QList<QVariant> args = message.arguments();
        m_calls.push_back((message.member() + ' ' + message.signature()).toStdString());
        bool bGranted = false;
        if (args.size() == 2 && message.member() == QLatin1String("MakeThreadRealtime") &&
            message.signature() == QLatin1String("tu")) {
            rlimit rttime{};
            const sched_param param{static_cast<int>(args[1].toUInt())};
            bGranted = m_bGrantRealtime && ::getrlimit(RLIMIT_RTTIME, &rttime) == 0 &&
                       rttime.rlim_max <= kRealtimeKitRtTimeUs &&
                       ::sched_setscheduler(static_cast<pid_t>(args[0].toULongLong()),
                                            SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
        } else if (args.size() == 2 &&
                   message.member() == QLatin1String("MakeThreadHighPriority") &&
                   message.signature() == QLatin1String("ti")) {
            bGranted = ::setpriority(PRIO_PROCESS, static_cast<id_t>(args[0].toULongLong()),
                                     args[1].toInt()) == 0;
        }
        connection.send(bGranted ? message.createReply()
                                 : message.createErrorReply(QDBusError::AccessDenied,
                                                            QStringLiteral("refused")));
        return true;
    }
};

// A private bus; its address stands in for the system bus's.
class CPrivateBus {
  public:
    CPrivateBus() {
        char szDir[] = "/tmp/vomar-bus-XXXXXX";
        if (::mkdtemp(szDir) == nullptr || ::access("/usr/bin/dbus-daemon", X_OK) != 0) {
            return;
        }
        m_strDir = szDir;
        const std::string strConfig = m_strDir + "/bus.conf";
        m_strSocket = m_strDir + "/bus";
        std::ofstream(strConfig) << "<busconfig><listen>unix:path=" << m_strSocket
                                 << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                    "<allow user=\"*\"/><allow own=\"*\"/>"
                                    "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                    "</policy></busconfig>\n";
        m_pid = ::fork();
        if (m_pid == 0) {
            // Its complaint that as root it may not raise its file limit is
            // no concern here.
            // It goes with this process, however that ends, and holds none
            // of its output open.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int nNull = ::open("/dev/null", O_WRONLY);
            ::dup2(nNull, STDOUT_FILENO);
            ::dup2(nNull, STDERR_FILENO);
            ::execl("/usr/bin/dbus-daemon", "dbus-daemon", "--nofork", "--nopidfile",
                    ("--config-file=" + strConfig).c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        struct stat st {};
        for (int i = 0; i < 500 && ::stat(m_strSocket.c_str(), &st) != 0; ++i) {
            ::usleep(10'000);
        }
    }
    ~CPrivateBus() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (!m_strDir.empty()) {
            std::remove((m_strDir + "/bus.conf").c_str());
            std::remove(m_strSocket.c_str());
            ::rmdir(m_strDir.c_str());
        }
    }
    bool IsUp() const {
        struct stat st {};
        return m_pid > 0 && ::stat(m_strSocket.c_str(), &st) == 0;
    }
    QString Address() const { return QString::fromStdString("unix:path=" + m_strSocket); }

  private:
    std::string m_strDir, m_strSocket;
    pid_t m_pid = -1;
};

// Raises a new thread that may not raise itself, while the main thread
// serves the bus; what the thread runs at afterwards.
std::string RaiseWithoutPrivilege(QCoreApplication& app) {
    std::string strPriority = "(not run)";
    std::thread worker([&] {
        if (DropCapSysNice()) {
            SetThreadPriorityLevel(CurrentThreadId(), THREAD_PRIORITY_HIGHEST);
            strPriority = FormatThreadPriority(QueryThreadPriority(CurrentThreadId()));
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    QTimer::singleShot(10'000, &app, &QCoreApplication::quit);
    app.exec();
    worker.join();
    return strPriority;
}

TEST(RealtimeKit, RaisesAThreadThatMayNotRaiseItself) {
    if (!HasCapSysNice()) {
        GTEST_SKIP() << "the daemon's part needs CAP_SYS_NICE";
    }
    const rlimit noRt{0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_RTPRIO, &noRt), 0);
    ASSERT_EQ(::setrlimit(RLIMIT_NICE, &noRt), 0);
    CPrivateBus bus;
    if (!bus.IsUp()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().toUtf8());
    static int argc = 1;
    static char szName[] = "vomar-test";
    static char* argv[] = {szName, nullptr};
    QCoreApplication app(argc, argv);
    {
        QDBusConnection daemonBus = QDBusConnection::connectToBus(bus.Address(), "daemon");
        ASSERT_TRUE(daemonBus.isConnected()) << daemonBus.lastError().message().toStdString();
        ASSERT_TRUE(daemonBus.registerService(kService));
        CKitDaemon daemon;
        ASSERT_TRUE(daemonBus.registerVirtualObject(kPath, &daemon));
        SetRealtimeKitCall(&CallRealtimeKit);

        EXPECT_EQ(RaiseWithoutPrivilege(app), "SCHED_RR 10");
        EXPECT_EQ(daemon.m_calls, std::vector<std::string>{"MakeThreadRealtime tu"});

        // Real time refused: the daemon's raised nice value.
        daemon.m_bGrantRealtime = false;
        daemon.m_calls.clear();
        EXPECT_EQ(RaiseWithoutPrivilege(app), "nice -10");
        EXPECT_EQ(daemon.m_calls,
                  (std::vector<std::string>{"MakeThreadRealtime tu", "MakeThreadHighPriority ti"}));
        daemonBus.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus("daemon");
    SetRealtimeKitCall(nullptr);
}

} // namespace
