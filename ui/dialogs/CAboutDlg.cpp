/*
 * Builds the about box from a module form, adds a line on the readers' priority and paints the
 * picture over the form's background. The constructor does all the setup and records whether the
 * form loaded, and DoModal relies on that flag to refuse to run. The picture is held by reference,
 * so the caller's image has to outlive the box.
 */
#include "ui/dialogs/CAboutDlg.h"

#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/ThreadPriority.h"
#include "platform/Win1252Qt.h"
#include "res/ResourceIds.h"
#include "ui/dialogs/ModuleForm.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPainter>

CAboutDlg::CAboutDlg(const CResourceModule& module, const QImage& picture, QWidget* pParent)
    : QDialog(pParent), m_picture(picture) {
    if (!LoadModuleForm(module, kTemplateId, this))
        return;
    m_bTemplateLoaded = true;
    for (QAbstractButton* pButton : findChildren<QAbstractButton*>()) {
        // A button without an id property reads as 0 and is left unconnected.
        const int nId = pButton->property("id").toInt();
        if (nId == IDOK)
            connect(pButton, &QAbstractButton::clicked, this, &QDialog::accept);
        else if (nId == IDCANCEL)
            connect(pButton, &QAbstractButton::clicked, this, &QDialog::reject);
    }
    const std::string strPriority = FormatReaderPriority(module);
    if (!strPriority.empty()) {
        auto* pLabel = new QLabel(ToQString(strPriority), this);
        pLabel->setObjectName(QStringLiteral("readerPriorityLabel"));
        pLabel->setGeometry(kPriorityX, kPriorityY, kPriorityWidth, kPriorityHeight);
        pLabel->setWordWrap(true);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

std::string CAboutDlg::FormatReaderPriority(const CResourceModule& module) {
    const SThreadPriority priority = GetLastHighestPriority();
    // A negative policy means there is no priority to report yet, so the constructor adds no
    // label; an empty text from FormatThreadPriority instead selects the fixed normal-priority
    // string.
    if (priority.nPolicy < 0)
        return {};
    const std::string strPriority = FormatThreadPriority(priority);
    if (strPriority.empty())
        return module.LoadString(IDS_READER_PRIORITY_NORMAL);
    return FormatMessageText(module.LoadString(IDS_READER_PRIORITY), {strPriority});
}

int CAboutDlg::DoModal() {
    if (!m_bTemplateLoaded)
        return -1;
    return exec();
}

void CAboutDlg::paintEvent(QPaintEvent* pEvent) {
    QDialog::paintEvent(pEvent);
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawImage(kPictureX, kPictureY, m_picture);
}
