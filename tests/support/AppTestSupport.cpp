/*
 * Gives application tests their surroundings: one Qt application, an event loop run by hand,
 * scratch files, a temporary HOME, a closer for modal windows and a simulator process. The tests
 * run on the thread that owns the event loop, so timers and signals fire only while PumpUntil,
 * PumpFor or a modal window's own loop is running. The classes undo their work in their
 * destructors, so a test that fails midway still cleans up.
 */
#include "tests/support/AppTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>

// QApplication keeps references to argc and argv, so both are static. The object is never deleted
// and so takes no part in the teardown of statics at exit.
QApplication& TestApplication() {
    static int s_argc = 1;
    static char s_name[] = "vomar-test";
    static char* s_argv[] = {s_name, nullptr};
    static QApplication* s_pApp = [] {
        // Has to be set before the constructor, which picks the platform plugin; "offscreen" needs
        // no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(s_argc, s_argv);
    }();
    return *s_pApp;
}

// Asks done() before handling any event, so a condition that already holds returns at once. On
// expiry it asks once more, since the last round of events may have met it.
bool PumpUntil(const std::function<bool()>& done, int nTimeoutMs) {
    QDeadlineTimer deadline(nTimeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the pause keeps the loop from
        // using a whole core.
        QThread::msleep(1);
    }
    return true;
}

void PumpFor(int nMs) {
    QDeadlineTimer deadline(nMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

std::string BinDir() {
    const char* pDir = std::getenv("VOMAR_BIN_DIR");
    // A std::string must not be built from a null pointer, so an unset variable yields "".
    return pDir != nullptr ? pDir : "";
}

CScratchDir::CScratchDir() {
    std::string strTemplate =
        (std::filesystem::temp_directory_path() / "vomar-app-XXXXXX").string();
    // The path is stored only on success; while it is empty the destructor removes nothing.
    if (::mkdtemp(strTemplate.data()) != nullptr)
        m_strPath = strTemplate;
    for (const char* pName : {"Deutsch.DLL", "English.DLL", "OEM.BMP"})
        CopyFrom(BinDir() + "/" + pName, pName);
}

CScratchDir::~CScratchDir() {
    std::error_code error;
    if (!m_strPath.empty())
        std::filesystem::remove_all(m_strPath, error);
}

void CScratchDir::WriteFile(const std::string& strName, const std::string& strText) const {
    std::ofstream(File(strName), std::ios::binary) << strText;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string CScratchDir::ReadFile(const std::string& strName) const {
    std::ifstream in(File(strName), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces an existing target. A failed copy is not reported, so a missing source shows only when
// a test needs the file.
void CScratchDir::CopyFrom(const std::string& strSource, const std::string& strName) const {
    std::error_code error;
    std::filesystem::copy_file(strSource, File(strName),
                               std::filesystem::copy_options::overwrite_existing, error);
}

// The old value is read in the initializers, before the body replaces it. The flag is needed
// because qgetenv returns an empty array both for unset and for empty.
CTestHome::CTestHome(const std::string& strPath)
    : m_strPath(QString::fromStdString(strPath)), m_old(qgetenv("HOME")),
      m_bHad(qEnvironmentVariableIsSet("HOME")) {
    std::filesystem::create_directories(strPath);
    qputenv("HOME", QFile::encodeName(m_strPath));
}

CTestHome::~CTestHome() {
    if (m_bHad)
        qputenv("HOME", m_old);
    else
        qunsetenv("HOME");
}

CModalCloser::CModalCloser() {
    m_timer.setInterval(20);
    // A modal box blocks its caller in an event loop of its own, and that loop still serves this
    // timer.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Closing one window can make the one beneath it active, so stacked windows go in a single
        // tick.
        while (QWidget* pModal = QApplication::activeModalWidget()) {
            if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
                m_texts << pBox->text();
            pModal->close();
            // A window that refuses to close would keep this loop spinning; it is tried again at
            // the next tick.
            if (QApplication::activeModalWidget() == pModal)
                break;
        }
    });
    m_timer.start();
}

CModalCloser::~CModalCloser() = default;

CLineSim::CLineSim(const std::string& strLinkDir, const QStringList& modeArguments)
    : m_pProcess(std::make_unique<QProcess>()), m_strLinkDir(strLinkDir) {
    QStringList arguments;
    arguments << "--port1" << QString::fromStdString(Link(1)) << "--port2"
              << QString::fromStdString(Link(2)) << modeArguments;
    m_pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test killed by its time limit takes the simulator with it.
    m_pProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_pProcess->start(QString::fromStdString(BinDir() + "/vomar-linesim"), arguments);
    if (!m_pProcess->waitForStarted(5000))
        return;
    // It names both ports once their links exist.
    QByteArray output;
    QDeadlineTimer deadline(5000);
    // Output is gathered because a read may split a word, "po" and then "rt". The short waits let
    // the deadline and an early exit be noticed.
    while (output.count("port") < 2 && !deadline.hasExpired()) {
        if (m_pProcess->waitForReadyRead(100))
            output += m_pProcess->readAllStandardOutput();
        if (m_pProcess->state() != QProcess::Running)
            break;
    }
    m_bStarted = output.count("port") >= 2;
}

CLineSim::~CLineSim() {
    Stop();
}

std::string CLineSim::Link(int nPort) const {
    return m_strLinkDir + "/line" + std::to_string(nPort);
}

// waitForFinished returns false for a process that has already ended, so that case is answered
// first.
bool CLineSim::WaitFinished(int nTimeoutMs) {
    if (m_pProcess->state() == QProcess::NotRunning)
        return true;
    return m_pProcess->waitForFinished(nTimeoutMs);
}

// Can be called repeatedly; a stopped process is left alone. A polite request gets three seconds
// before the process is killed.
void CLineSim::Stop() {
    if (m_pProcess->state() != QProcess::NotRunning) {
        m_pProcess->terminate();
        if (!m_pProcess->waitForFinished(3000)) {
            m_pProcess->kill();
            m_pProcess->waitForFinished(3000);
        }
    }
}

std::string TestSettings(const std::string& strDevice1, const std::string& strDevice2,
                         const std::string& strGeneral) {
    // strGeneral needs no line end of its own: "A=1" gives the line "A=1" right before
    // "[Geraete]".
    return "[Allgemeine Einstellungen]\n" + strGeneral + "\n[Geraete]\nCOM1=" + strDevice1 +
           "\nCOM2=" + strDevice2 + "\n";
}
