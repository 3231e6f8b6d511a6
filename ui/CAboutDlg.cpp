#include "ui/CAboutDlg.h"

#include "platform/CResourceModule.h"
#include "platform/ThreadPriority.h"
#include "res/ResourceIds.h"
#include "ui/CMenuBuilder.h"
#include "ui/COemBitmap.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QUiLoader>

namespace {

// Builds a form into an existing dialog: the form's top-level widget is the
// dialog itself, so its size and caption land on it and its controls become
// the dialog's children.
class CFormIntoDialog : public QUiLoader {
  public:
    explicit CFormIntoDialog(QDialog* pDialog) : m_pDialog(pDialog) {}

    QWidget* createWidget(const QString& strClass, QWidget* pParent,
                          const QString& strName) override {
        if (pParent == nullptr && !m_bTopUsed && strClass == QLatin1String("QDialog")) {
            m_bTopUsed = true;
            m_pDialog->setObjectName(strName);
            return m_pDialog;
        }
        return QUiLoader::createWidget(strClass, pParent, strName);
    }

  private:
    QDialog* m_pDialog;
    bool m_bTopUsed = false;
};

} // namespace

CAboutDlg::CAboutDlg(const CResourceModule& module, const COemBitmap& bitmap, QWidget* pParent)
    : QDialog(pParent), m_bitmap(bitmap) {
    std::string strForm;
    if (!module.LoadDialogTemplate(kTemplateId, strForm))
        return;
    QByteArray bytes = QByteArray::fromStdString(strForm);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CFormIntoDialog loader(this);
    if (loader.load(&buffer) != this)
        return;
    m_bTemplateLoaded = true;
    // A dialog template has a fixed size, and the box opens centred on its
    // owner rather than where the form's geometry put it.
    setFixedSize(size());
    setAttribute(Qt::WA_Moved, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    for (QAbstractButton* pButton : findChildren<QAbstractButton*>()) {
        const int nId = pButton->property("id").toInt();
        if (nId == IDOK)
            connect(pButton, &QAbstractButton::clicked, this, &QDialog::accept);
        else if (nId == IDCANCEL)
            connect(pButton, &QAbstractButton::clicked, this, &QDialog::reject);
    }
    const std::string strPriority = FormatReaderPriority(module);
    if (!strPriority.empty()) {
        auto* pLabel = new QLabel(CMenuBuilder::ToQString(strPriority), this);
        pLabel->setObjectName(QStringLiteral("readerPriorityLabel"));
        pLabel->setGeometry(kPriorityX, kPriorityY, kPriorityWidth, kPriorityHeight);
        pLabel->setWordWrap(true);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

std::string CAboutDlg::FormatReaderPriority(const CResourceModule& module) {
    const SThreadPriority priority = GetLastHighestPriority();
    if (priority.nPolicy < 0)
        return {};
    const std::string strPriority = FormatThreadPriority(priority);
    if (strPriority.empty())
        return module.LoadString(IDS_READER_PRIORITY_NORMAL);
    // The text's "%s" is filled by hand: a module's text is never a format.
    std::string strText = module.LoadString(IDS_READER_PRIORITY);
    const size_t nAt = strText.find("%s");
    if (nAt == std::string::npos)
        return strText + " " + strPriority;
    return strText.replace(nAt, 2, strPriority);
}

int CAboutDlg::DoModal() {
    if (!m_bTemplateLoaded)
        return -1;
    return exec();
}

void CAboutDlg::paintEvent(QPaintEvent* pEvent) {
    QDialog::paintEvent(pEvent);
    QPainter painter(this);
    m_bitmap.Draw(painter, kPictureX, kPictureY);
}
