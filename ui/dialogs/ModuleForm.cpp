/*
 * Loads a Qt form from the module's resources into a dialog that already exists. QUiLoader calls
 * createWidget while it builds the form, and the override hands it the caller's dialog for the top
 * widget, so the form's properties and children land there.
 */
#include "ui/dialogs/ModuleForm.h"

#include "platform/CResourceModule.h"

#include <QBuffer>
#include <QDialog>
#include <QUiLoader>

namespace {

class CFormIntoDialog : public QUiLoader {
  public:
    explicit CFormIntoDialog(QDialog* pDialog) : m_pDialog(pDialog) {}

    QWidget* createWidget(const QString& strClass, QWidget* pParent,
                          const QString& strName) override {
        // The dialog is handed out once; any later request goes to the base class, which makes a
        // new widget.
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

bool LoadModuleForm(const CResourceModule& module, int nTemplateId, QDialog* pDialog) {
    std::string strForm;
    if (!module.LoadDialogTemplate(nTemplateId, strForm))
        return false;
    QByteArray bytes = QByteArray::fromStdString(strForm);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CFormIntoDialog loader(pDialog);
    // A form whose top widget is not a QDialog yields some other widget and is refused here.
    if (loader.load(&buffer) != pDialog)
        return false;
    // A dialog template has a fixed size, and the dialog opens centred on
    // its owner rather than where the form's geometry put it.
    pDialog->setFixedSize(pDialog->size());
    pDialog->setAttribute(Qt::WA_Moved, false);
    pDialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    return true;
}
