/*
 * Asks Qt anew for the active modal widget after each one closed, so nested windows go in turn
 * until none is left or one stays open.
 */
#include "ui/shell/ModalWindows.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

bool CloseModalWindows() {
    bool bOpen = false;
    while (QWidget* pModal = QApplication::activeModalWidget()) {
        bOpen = true;
        if (!pModal->close()) {
            auto* pDialog = qobject_cast<QDialog*>(pModal);
            if (pDialog == nullptr)
                break;
            pDialog->reject();
        }
        if (QApplication::activeModalWidget() == pModal)
            break; // it stays; do not spin on it
    }
    return bOpen;
}
