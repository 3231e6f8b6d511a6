// Makes the README's screenshots: the real main window, offscreen, on the
// line simulator's demo dialogue, once in each layout, the print preview of
// the table, and the port settings and trigger dialogs as they open over it.
//
//   build/tests/vomar-screenshots docs
//
// writes docs/screenshot-horizontal.png, docs/screenshot-vertical.png,
// docs/screenshot-preview.png, docs/screenshot-ports.png,
// docs/screenshot-trigger.png, docs/screenshot-find.png and
// docs/screenshot-frames.png.
#include "tests/support/AppTestSupport.h"

#include "records/ValueCodes.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "ui/dialogs/CPortSettingsDlg.h"
#include "ui/dialogs/CTriggerDlg.h"
#include "ui/print/CPrintCommands.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CVomarApp.h"
#include "ui/views/CFindBar.h"

#include <QAction>
#include <QComboBox>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <cstdio>

namespace {

bool Save(QWidget& widget, const std::string& strPath) {
    widget.repaint();
    PumpFor(100);
    if (!widget.grab().save(QString::fromStdString(strPath), "PNG")) {
        std::fprintf(stderr, "vomar-screenshots: cannot write %s\n", strPath.c_str());
        return false;
    }
    std::printf("%s\n", strPath.c_str());
    return true;
}

// A dialog as it opens, without running its modal loop.
bool SaveDialog(CModuleDialog& dialog, const std::string& strPath) {
    if (!dialog.LoadTemplate() || !dialog.OnInitDialog()) {
        std::fprintf(stderr, "vomar-screenshots: no form for %s\n", strPath.c_str());
        return false;
    }
    dialog.show();
    const bool bSaved = Save(dialog, strPath);
    dialog.close();
    return bSaved;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vomar-screenshots <directory>\n");
        return 2;
    }
    const std::string strOut = argv[1];
    if (BinDir().empty())
        qputenv("VOMAR_BIN_DIR", VOMAR_DEFAULT_BIN_DIR);
    TestApplication();
    CScratchDir dir;
    CModalCloser closer;
    dir.WriteFile("VOMAR.INI",
                  TestSettings(dir.Path() + "/line1", dir.Path() + "/line2",
                               "Sprache=English\nStop-Modus=0\nDarstellung=Horizontal\n"
                               "Anzeige=Hexadezimal\nDatenanzeige=0\n"
                               "Anzeige nach Millisekunden=100\n"
                               "Anzeige nach empfangenen Zeichen=200\n"
                               "[SchnittstellenParameter]\nBaudRate=9600"));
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
    PumpFor(6000);
    bool bOk = Save(frame, strOut + "/screenshot-horizontal.png");

    frame.FindCommand(ID_ARRANGE_VERTICAL)->trigger();
    PumpFor(3000);
    bOk = Save(frame, strOut + "/screenshot-vertical.png") && bOk;

    // The table's pages as Print Preview shows them, on A4.
    frame.GetPrintCommands()->GetPrinter().setPageSize(QPageSize(QPageSize::A4));
    const std::unique_ptr<QPrintPreviewDialog> pPreview =
        frame.GetPrintCommands()->CreatePreview(ComPrintJob::kLayoutTable);
    pPreview->resize(1000, 720);
    pPreview->show();
    bOk = Save(*pPreview, strOut + "/screenshot-preview.png") && bOk;
    pPreview->close();

    CPortSettingsDlg ports(app.m_languageModule, &frame);
    ports.m_pSettings = &frame.GetSettings();
    bOk = SaveDialog(ports, strOut + "/screenshot-ports.png") && bOk;

    // A Modbus request's first bytes start the capture, CR LF ends it.
    CSettings& settings = frame.GetSettings();
    settings.m_strStartSeq = "0103";
    settings.m_strStopSeq = "0D0A";
    settings.m_bTriggerEnabled = 1;
    settings.m_nTriggerPort = 1;
    CTriggerDlg trigger(app.m_languageModule, &frame);
    trigger.m_pSettings = &settings;
    bOk = SaveDialog(trigger, strOut + "/screenshot-trigger.png") && bOk;

    // Line events among the traffic, posted as a port reader posts what its
    // line reports (pseudo-terminals have no line errors to give), then the
    // find bar on the slave's answers once capture is stopped.
    for (const auto& [nPort, nValue] :
         {std::pair{2, VALUE_FRAMING}, std::pair{2, VALUE_PARITY}, std::pair{1, VALUE_BREAK}}) {
        PumpFor(60);
        frame.OnReceivedChar(
            ReceivedChar{static_cast<uint8_t>(nPort), nValue, frame.GetTimeStamp()});
    }
    PumpFor(1500);
    frame.FindCommand(ID_CAPTURE_STOP)->trigger();
    PumpFor(500);
    // The last line event, and the slave's answer before it.
    frame.FindCommand(ID_PREV_LINE_EVENT)->trigger();
    frame.FindCommand(ID_FIND)->trigger();
    frame.GetFindBar()->SetHexText(QStringLiteral("0103"));
    frame.GetFindBar()->GetPortChoice()->setCurrentIndex(2);
    frame.FindCommand(ID_FIND_PREV)->trigger();
    bOk = Save(frame, strOut + "/screenshot-find.png") && bOk;

    // The frames layout read as Modbus RTU, live again, with a request whose
    // CRC was hit on the line and a break among the demo's frames.
    settings.m_bTriggerEnabled = 0;
    settings.m_strProtocol = "Modbus RTU";
    frame.FindCommand(ID_CAPTURE_STOP)->trigger();
    frame.FindCommand(ID_ARRANGE_FRAMES)->trigger();
    frame.resize(1280, 620);
    PumpFor(2500);
    for (const int nValue : {0x01, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x74, 0x18})
        frame.OnReceivedChar(ReceivedChar{1, nValue, frame.GetTimeStamp()});
    PumpFor(700);
    frame.OnReceivedChar(ReceivedChar{2, VALUE_BREAK, frame.GetTimeStamp()});
    PumpFor(2000);
    frame.FindCommand(ID_CAPTURE_STOP)->trigger();
    frame.GetFindBar()->close();
    PumpFor(300);
    bOk = Save(frame, strOut + "/screenshot-frames.png") && bOk;
    return bOk && closer.Texts().isEmpty() ? 0 : 1;
}
