// How the program ends when it cannot run or is asked to stop: without a
// display, and by a signal at any moment of start-up, with message boxes
// open or about to open.
#include "tests/support/AppTestSupport.h"

#include "platform/Win1252.h"
#include "res/ResourceIds.h"
#include "res/Version.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CSignalCloser.h"
#include "ui/shell/CVomarApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// How long a program that waits for no one may take to end after a signal
// before it counts as waiting: far above the time it takes, so a sanitizer
// build on a loaded machine is not taken for one that waits, and far below
// the patience of the waits that would otherwise hang.
constexpr int kEndBoundMs = kPatienceMs / 3;

// Whether the process catches nSignal, from its status in /proc.
bool Catches(qint64 nPid, int nSignal) {
    std::ifstream status("/proc/" + std::to_string(nPid) + "/status");
    std::string strLine;
    while (std::getline(status, strLine)) {
        if (strLine.rfind("SigCgt:", 0) == 0)
            return (std::stoull(strLine.substr(7), nullptr, 16) >> (nSignal - 1)) & 1;
    }
    return false;
}

// Sees every message box of the application as it shows and hands it on,
// with its number counted from 1.
class CBoxWatcher : public QObject {
  public:
    explicit CBoxWatcher(std::function<void(QMessageBox*, int)> onBox) : m_onBox(std::move(onBox)) {
        qApp->installEventFilter(this);
    }
    ~CBoxWatcher() override { qApp->removeEventFilter(this); }
    const QStringList& Texts() const { return m_texts; }

  protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Show) {
            if (auto* pBox = qobject_cast<QMessageBox*>(pObject)) {
                m_texts << pBox->text();
                m_onBox(pBox, static_cast<int>(m_texts.size()));
            }
        }
        return false;
    }

  private:
    std::function<void(QMessageBox*, int)> m_onBox;
    QStringList m_texts;
};

class AppStartUpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir.CopyFrom(BinDir() + "/vomar", "vomar");
        std::filesystem::permissions(m_dir.File("vomar"), std::filesystem::perms::owner_all);
    }
    void Start(QProcess& process, const QStringList& arguments,
               const QProcessEnvironment& environment) {
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(m_dir.File("vomar")), arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
    }
    static QProcessEnvironment Offscreen() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    CTestApplication m_application;
    CScratchDir m_dir;
};

// After a signal no box can hold the program, wherever it comes from: one
// that opens later closes from inside its own loop. (First of the tests: in
// the thread checker's runs, a signal raised in a process that has started
// children with QProcess before does not always reach its handler.)
TEST_F(AppStartUpTest, BoxOpenedAfterASignalClosesByItself) {
    CSignalCloser closer;
    ASSERT_TRUE(closer.Install());
    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(PumpUntil([&] { return closer.GetLastSignal() == SIGTERM; }));
    bool bStuck = false;
    QTimer::singleShot(2000, [&] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            bStuck = true;
            pModal->close();
        }
    });
    QMessageBox box(QMessageBox::Question, "Vomar", "Go on?", QMessageBox::Yes | QMessageBox::No);
    box.exec();
    EXPECT_FALSE(bStuck);
}

// No display: one line on standard error, status 1, and not a file written
// (the settings file above all), whether DISPLAY is unset or names a
// display that is not there.
TEST_F(AppStartUpTest, WithoutADisplayOneLineAndStatusOne) {
    for (const char* pDisplay : {"", ":97"}) {
        SCOPED_TRACE(pDisplay);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* pName : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(pName);
        if (*pDisplay != '\0')
            environment.insert("DISPLAY", pDisplay);
        QProcess process;
        Start(process, {}, environment);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        const QString strError = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(strError.count('\n'), 1) << strError.toStdString();
        EXPECT_TRUE(strError.startsWith("vomar: no display found (")) << strError.toStdString();
        if (*pDisplay != '\0') {
            EXPECT_TRUE(strError.contains(pDisplay)) << strError.toStdString();
        }
        EXPECT_FALSE(std::filesystem::exists(m_dir.SettingsPath()));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()),
                                std::filesystem::directory_iterator()),
                  4); // the companions and the program
    }
}

// --help and --version answer on standard output and end with status 0
// where no display is: before Qt looks for one, and writing nothing.
TEST_F(AppStartUpTest, HelpAndVersionNeedNoDisplay) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* pName : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(pName);
    const struct {
        const char* pArgument;
        QString strStart;
    } cases[] = {
        {"--version", QStringLiteral("vomar %1\n").arg(kVomarVersion)},
        {"--help", QStringLiteral("usage: vomar ")},
        {"-h", QStringLiteral("usage: vomar ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pArgument);
        QProcess process;
        Start(process, {QString::fromLatin1(c.pArgument)}, environment);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        const QString strOut = QString::fromLocal8Bit(process.readAllStandardOutput());
        EXPECT_TRUE(strOut.startsWith(c.strStart)) << strOut.toStdString();
        if (c.strStart.startsWith("usage")) {
            EXPECT_TRUE(strOut.contains("--version")) << strOut.toStdString();
            EXPECT_TRUE(strOut.contains(QString::fromStdString(m_dir.SettingsPath())))
                << strOut.toStdString();
        } else {
            EXPECT_EQ(strOut, c.strStart);
        }
        EXPECT_EQ(process.readAllStandardError(), QByteArray());
        EXPECT_FALSE(std::filesystem::exists(m_dir.SettingsPath()));
    }
}

// The real program, ended by a signal as a desktop session ends it, at
// several moments: while Qt starts, while the splash shows, while the first
// port's message box is open with the second one's still to come, and once
// start-up is over. Each time it ends as by its close box, waiting for no
// one, with the settings saved (the layout's name is written as the program
// spells it). It takes well under 2 s (recorded as ms_to_end); the bound
// below only tells a program that waits from one that is slow under a
// sanitizer on a busy machine.
TEST_F(AppStartUpTest, SignalAtAnyMomentOfStartUpEndsTheProgramAndSavesTheSettings) {
    const struct {
        int nSignal;
        int nDelayMs; // after the program catches the signals
        const char* pGeneral;
        QStringList arguments;
    } cases[] = {
        {SIGTERM, 0, "", {}},
        {SIGINT, 200, "", {}},
        {SIGHUP, 1000, "", {"-Embedding"}},
        {SIGTERM, 3000, "", {"-Embedding"}},
        {SIGINT, 1500, "Stop-Modus=1\n", {"-Embedding"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.nSignal << " at " << c.nDelayMs << " ms");
        m_dir.WriteFile("VOMAR.INI",
                        TestSettings("/nonexistent/a", "/nonexistent/b",
                                     std::string(c.pGeneral) + "Darstellung=vertikal"));
        QProcess process;
        Start(process, c.arguments, Offscreen());
        QDeadlineTimer started(10000);
        while (!Catches(process.processId(), c.nSignal) && !started.hasExpired())
            QThread::usleep(200);
        ASSERT_TRUE(Catches(process.processId(), c.nSignal));
        QThread::msleep(static_cast<unsigned long>(c.nDelayMs));
        ::kill(static_cast<pid_t>(process.processId()), c.nSignal);
        QElapsedTimer ending;
        ending.start();
        const bool bEnded = process.waitForFinished(kEndBoundMs);
        if (!bEnded) {
            process.kill();
            process.waitForFinished(5000);
        }
        ASSERT_TRUE(bEnded) << "still running " << kEndBoundMs << " ms after the signal";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        const std::string strSaved = m_dir.ReadFile("VOMAR.INI");
        EXPECT_NE(strSaved.find("Darstellung=Vertikal"), std::string::npos) << strSaved;
        RecordProperty("ms_to_end", static_cast<int>(ending.elapsed()));
    }
}

// Started with standard input, output or error closed, the program keeps
// running with that number on /dev/null: its signal socket, which took the
// number before, got Qt's messages (the start-up messages, the port
// failures) and, depending on the end, ended the program within a moment.
// It then ends on SIGTERM as ever.
TEST_F(AppStartUpTest, ClosedStandardDescriptorKeepsItRunningUntilASignal) {
    for (const int nClosed : {0, 1, 2}) {
        SCOPED_TRACE(nClosed);
        m_dir.WriteFile("VOMAR.INI", TestSettings("/nonexistent/a", "/nonexistent/b", ""));
        QProcess process;
        process.setChildProcessModifier([nClosed] { ::close(nClosed); });
        Start(process, {"-Embedding"}, Offscreen());
        QDeadlineTimer started(10000);
        while (!Catches(process.processId(), SIGTERM) && !started.hasExpired())
            QThread::usleep(200);
        ASSERT_TRUE(Catches(process.processId(), SIGTERM));
        const std::string strFd =
            "/proc/" + std::to_string(process.processId()) + "/fd/" + std::to_string(nClosed);
        EXPECT_EQ(std::filesystem::read_symlink(strFd).string(), "/dev/null");
        // The moment it ended in before.
        EXPECT_FALSE(process.waitForFinished(1500)) << "ended by itself";
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
}

// The same inside one process, where the moment is exact: the signal comes
// before start-up, when the first box to open is the picture's (OEM.BMP is
// missing), or while the first port's box is open (the second one's then
// never opens), or while the second one's is, after the first was answered.
// Start-up then ends without waiting for anyone and the window closes with
// the settings saved; no box stays open, and one that opens after the
// signal closes by itself.
TEST_F(AppStartUpTest, SignalBeforeOrWhileABoxIsOpenLeavesNoBoxBehind) {
    for (const int nSignalAtBox : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "signal at box " << nSignalAtBox);
        m_dir.WriteFile("VOMAR.INI",
                        TestSettings("/nonexistent/a", "/nonexistent/b", "Darstellung=vertikal"));
        if (nSignalAtBox == 0)
            std::filesystem::remove(m_dir.File("OEM.BMP"));
        else
            m_dir.CopyFrom(BinDir() + "/OEM.BMP", "OEM.BMP");
        CSignalCloser closer;
        ASSERT_TRUE(closer.Install());
        QElapsedTimer sinceSignal;
        if (nSignalAtBox == 0) {
            sinceSignal.start();
            ::raise(SIGTERM);
        }
        // Every box as it shows: the signal comes while box nSignalAtBox is
        // up; before it, a user answers each box.
        CBoxWatcher boxes([&](QMessageBox* pBox, int nBox) {
            if (nBox == nSignalAtBox) {
                sinceSignal.start();
                ::raise(SIGTERM);
            } else if (!sinceSignal.isValid()) {
                QTimer::singleShot(0, pBox, [pBox] { pBox->close(); });
            }
        });
        bool bStuck = false;
        QTimer stuck;
        stuck.setInterval(20);
        QObject::connect(&stuck, &QTimer::timeout, [&] {
            if (QWidget* pModal = QApplication::activeModalWidget();
                pModal != nullptr && sinceSignal.isValid() && sinceSignal.elapsed() > kEndBoundMs) {
                bStuck = true;
                pModal->close();
            }
        });
        stuck.start();

        CVomarApp app(m_dir.Path(), m_dir.SettingsPath());
        ASSERT_TRUE(app.InitInstance({"-Embedding"}));
        closer.SetWindow(app.m_pMainFrame.get());
        EXPECT_TRUE(PumpUntil([&] { return app.m_pMainFrame->IsClosed(); }));
        EXPECT_FALSE(bStuck) << boxes.Texts().join(" | ").toStdString();
        EXPECT_EQ(closer.GetLastSignal(), SIGTERM);
        // Before start-up the picture's box opens and goes; the ports are not
        // even opened. At the first port's box the second's never opens.
        const QString strFirstPort = QString::fromStdString(
            Win1252ToUtf8(app.m_languageModule.LoadString(IDS_FIRST_PORT_OPEN_FAILED)));
        EXPECT_EQ(boxes.Texts().size(), nSignalAtBox == 0 ? 1 : nSignalAtBox)
            << boxes.Texts().join(" | ").toStdString();
        EXPECT_EQ(boxes.Texts().filter(strFirstPort.left(20)).size(), nSignalAtBox == 0 ? 0 : 1)
            << boxes.Texts().join(" | ").toStdString();
        stuck.stop();
        app.ExitInstance();
        const std::string strSaved = m_dir.ReadFile("VOMAR.INI");
        EXPECT_NE(strSaved.find("Darstellung=Vertikal"), std::string::npos) << strSaved;
    }
}

} // namespace
