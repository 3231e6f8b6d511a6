#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QProcess;

// What the application tests share: one QApplication per process, a
// scratch directory holding copies of the program's companions and its own
// settings file (the tests never touch a settings file of a real
// installation), a closer for every modal box, and the line simulator.

// The application object of the test process, made on first use.
QApplication& TestApplication();
// A member that makes sure of it before the members after it.
struct CTestApplication {
    CTestApplication() { TestApplication(); }
};

// Runs the event loop until done() holds or nTimeoutMs passed; returns done().
// Handles events until done() holds; false when it still does not after
// nTimeoutMs. The bound only keeps a broken test from hanging: it is far
// beyond what any step takes on a loaded machine or under a sanitizer.
constexpr int kPatienceMs = 60000;
bool PumpUntil(const std::function<bool()>& done, int nTimeoutMs = kPatienceMs);
void PumpFor(int nMs);

// The build's bin directory (modules, OEM.BMP, vomar, vomar-linesim).
std::string BinDir();

class CScratchDir {
  public:
    // Copies the language modules and OEM.BMP into a fresh directory.
    CScratchDir();
    ~CScratchDir();
    const std::string& Path() const { return m_strPath; }
    std::string File(const std::string& strName) const { return m_strPath + "/" + strName; }
    std::string SettingsPath() const { return File("VOMAR.INI"); }
    void WriteFile(const std::string& strName, const std::string& strText) const;
    std::string ReadFile(const std::string& strName) const;
    void CopyFrom(const std::string& strSource, const std::string& strName) const;

  private:
    std::string m_strPath;
};

// $HOME names a folder of the test's own while this lives (made if missing):
// the folder file choosers open in first.
class CTestHome {
  public:
    explicit CTestHome(const std::string& strPath);
    ~CTestHome();
    CTestHome(const CTestHome&) = delete;
    CTestHome& operator=(const CTestHome&) = delete;
    QString Path() const { return m_strPath; }

  private:
    QString m_strPath;
    QByteArray m_old;
    bool m_bHad;
};

// Closes every modal box as soon as it shows, keeping the texts of the
// message boxes it closed.
class CModalCloser {
  public:
    CModalCloser();
    ~CModalCloser();
    const QStringList& Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }

  private:
    QTimer m_timer;
    QStringList m_texts;
};

// vomar-linesim in one of its modes, its ports published as links in a
// directory. Stopped when destroyed.
class CLineSim {
  public:
    CLineSim(const std::string& strLinkDir, const QStringList& modeArguments);
    ~CLineSim();
    // False when the simulator did not come up.
    bool Started() const { return m_bStarted; }
    std::string Link(int nPort) const;
    bool WaitFinished(int nTimeoutMs);
    void Stop();

  private:
    std::unique_ptr<QProcess> m_pProcess;
    std::string m_strLinkDir;
    bool m_bStarted = false;
};

// A settings file for the tests: the two ports mapped to the given devices
// and the lines given after the general section's defaults.
std::string TestSettings(const std::string& strDevice1, const std::string& strDevice2,
                         const std::string& strGeneral);
