#include "ui/CAboutDlg.h"

#include "platform/CResourceModule.h"
#include "res/ResourceIds.h"
#include "ui/COemBitmap.h"

#include <QAbstractButton>
#include <QBuffer>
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
