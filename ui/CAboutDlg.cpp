/*
 * Builds the about box from the language module's form, wires its buttons to accept or reject, and
 * paints the OEM picture on it; if the form fails to load, no button is connected and DoModal
 * refuses to run.
 */
#include "ui/CAboutDlg.h"

#include "platform/CResourceModule.h"
#include "res/ResourceIds.h"
#include "ui/COemBitmap.h"
#include "ui/ModuleForm.h"

#include <QAbstractButton>
#include <QPainter>

CAboutDlg::CAboutDlg(const CResourceModule& module, const COemBitmap& bitmap, QWidget* pParent)
    : QDialog(pParent), m_bitmap(bitmap) {
    if (!LoadModuleForm(module, kTemplateId, this))
        return;
    m_bTemplateLoaded = true;
    for (QAbstractButton* pButton : findChildren<QAbstractButton*>()) {
        const int nId = pButton->property("id").toInt();
        if (nId == IDOK)
            connect(pButton, &QAbstractButton::clicked, this, &QDialog::accept);
        else if (nId == IDCANCEL)
            connect(pButton, &QAbstractButton::clicked, this, &QDialog::reject);
    }
}

int CAboutDlg::DoModal() {
    if (!m_bTemplateLoaded)
        return -1;
    return exec();
}

void CAboutDlg::paintEvent(QPaintEvent* pEvent) {
    QDialog::paintEvent(pEvent);
    QPainter painter(this);
    // m_bitmap is a reference read again at each repaint, so the bitmap must outlive the dialog.
    m_bitmap.Draw(painter, kPictureX, kPictureY);
}
