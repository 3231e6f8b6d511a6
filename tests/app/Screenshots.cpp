// Makes the README's screenshots: the real main window, offscreen, on the
// line simulator's demo dialogue, once in each layout.
//
//   build/tests/vomar-screenshots docs
//
// writes docs/screenshot-horizontal.png and docs/screenshot-vertical.png.
#include "AppTestSupport.h"

#include "res/ResourceIds.h"
#include "ui/CMainFrame.h"
#include "ui/CVomarApp.h"

#include <QAction>
#include <QPixmap>
#include <cstdio>

namespace {

// Events are pumped for 100 ms after the repaint so pending layout and paint work is done before
// the grab. False means the PNG could not be written, and the path goes to stdout only on success.
bool Save(CMainFrame& frame, const std::string& strPath) {
    frame.repaint();
    PumpFor(100);
    if (!frame.grab().save(QString::fromStdString(strPath), "PNG")) {
        std::fprintf(stderr, "vomar-screenshots: cannot write %s\n", strPath.c_str());
        return false;
    }
    std::printf("%s\n", strPath.c_str());
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vomar-screenshots <directory>\n");
        return 2;
    }
    const std::string strOut = argv[1];
    // The built-in folder is only a fallback: one that BinDir already reports is kept.
    if (BinDir().empty())
        qputenv("VOMAR_BIN_DIR", VOMAR_DEFAULT_BIN_DIR);
    TestApplication();
    CScratchDir dir;
    CModalCloser closer;
    // Written before InitInstance so the window starts in the horizontal layout; BaudRate matches
    // the simulator's --baud.
    dir.WriteFile("VOMAR.INI",
                  TestSettings(dir.Path() + "/line1", dir.Path() + "/line2",
                               "Sprache=English\nStop-Modus=0\nDarstellung=Horizontal\n"
                               "Anzeige=Hexadezimal\nDatenanzeige=0\n"
                               "Anzeige nach Millisekunden=100\n"
                               "Anzeige nach empfangenen Zeichen=200\n"
                               "[SchnittstellenParameter]\nBaudRate=9600"));
    // With --wait-open the simulator can start ahead of the application without its opening bytes
    // being missed.
    CLineSim sim(dir.Path(), {"--wait-open", "demo", "--cycles", "0", "--baud", "9600"});
    if (!sim.Started()) {
        std::fprintf(stderr, "vomar-screenshots: the line simulator did not start\n");
        return 1;
    }
    CVomarApp app(dir.Path(), dir.SettingsPath());
    if (!app.InitInstance({"-Embedding"}))
        return 1;
    CMainFrame& frame = *app.m_pMainFrame;
    frame.resize(1000, 620);
    // Pumping, unlike a plain sleep, lets the window handle events while the dialogue arrives.
    PumpFor(6000);
    bool bOk = Save(frame, strOut + "/screenshot-horizontal.png");

    frame.FindCommand(ID_ARRANGE_VERTICAL)->trigger();
    PumpFor(3000);
    // Save stands left of && so the second picture is attempted even if the first failed.
    bOk = Save(frame, strOut + "/screenshot-vertical.png") && bOk;
    // Any text the closer collected also gives exit status 1, even with both pictures written.
    return bOk && closer.Texts().isEmpty() ? 0 : 1;
}
