// The port settings dialog alone, for a look at it from outside the
// process: `vomar-a11y-port-dialog <module>` shows the dialog of that
// language module on the default settings and ends with 0 once it is
// cancelled (10 when it is confirmed, 1 when the module fails). The
// accessibility-bus test drives it through the bus as a screen reader
// would (port_dialog_on_bus.py).
#include "platform/CResourceModule.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "ui/dialogs/CPortSettingsDlg.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE.DLL\n", argv[0]);
        return 2;
    }
    CResourceModule module;
    if (!module.Load(argv[1])) {
        std::fprintf(stderr, "%s: the module does not load\n", argv[1]);
        return 1;
    }
    // Every key at its default: a file that is not there.
    CSettings settings("/nonexistent/VOMAR.INI");
    settings.Load();
    CPortSettingsDlg dlg(module);
    dlg.m_pSettings = &settings;
    const int nResult = dlg.DoModal();
    return nResult == IDCANCEL ? 0 : nResult == IDOK ? 10 : 1;
}
