/*
 * Edits the serial device assigned to each COM port, one combo box per port, with control ids that
 * follow IDC_DEVICE_COM1 in sequence. OnInitDialog fills the boxes from m_offered and m_devices,
 * so a caller that changes these or the introduction has to do it before the dialog is
 * initialised. OnOK collects the entries, and the first relative path keeps the dialog open.
 */
#include "ui/dialogs/CDevicesDlg.h"

#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/SerialDeviceList.h"
#include "platform/Win1252.h"
#include "platform/Win1252Qt.h"
#include "res/ResourceIds.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

std::string FillIn(const std::string& strFormat, const std::string& strValue) {
    return FormatMessageText(strFormat, {strValue});
}

} // namespace

CDevicesDlg::CDevicesDlg(const CResourceModule& module, QWidget* pParent)
    : CModuleDialog(module, IDD_DEVICES, pParent), m_offered(ListSerialDevices()) {}

bool CDevicesDlg::OnInitDialog() {
    if (!m_strIntroduction.empty())
        AddIntroduction();
    for (int nPort = 1; nPort <= CSerialDeviceMap::kPorts; ++nPort) {
        auto* pCombo = GetDlgItemAs<QComboBox>(IDC_DEVICE_COM1 + nPort - 1);
        if (pCombo == nullptr)
            continue;
        pCombo->clear();
        for (const std::string& strDevice : m_offered)
            pCombo->addItem(ToQString(strDevice));
        // A port without an assigned device gets empty text, which lets the placeholder naming its
        // default device show.
        pCombo->setCurrentText(ToQString(m_devices.Get(nPort)));
        if (QLineEdit* pEdit = pCombo->lineEdit())
            pEdit->setPlaceholderText(ToQString(
                FillIn(m_module.LoadString(IDS_DEVICE_DEFAULT), DefaultSerialDevice(nPort))));
    }
    return true;
}

void CDevicesDlg::OnOK() {
    // Edits go into a copy, so one refused path leaves the whole map unchanged, and a port without
    // a combo box keeps its device.
    CSerialDeviceMap devices = m_devices;
    for (int nPort = 1; nPort <= CSerialDeviceMap::kPorts; ++nPort) {
        auto* pCombo = GetDlgItemAs<QComboBox>(IDC_DEVICE_COM1 + nPort - 1);
        if (pCombo == nullptr)
            continue;
        const std::string strDevice = Utf8ToWin1252(pCombo->currentText().trimmed().toStdString());
        // A relative name would depend on the directory Vomar was started
        // from; a device is always named from the root.
        if (!strDevice.empty() && strDevice.front() != '/') {
            MessageBox(FillIn(m_module.LoadString(IDS_DEVICE_NOT_ABSOLUTE),
                              "COM" + std::to_string(nPort)));
            pCombo->setFocus();
            if (QLineEdit* pEdit = pCombo->lineEdit())
                pEdit->selectAll();
            return;
        }
        devices.Set(nPort, strDevice);
    }
    m_devices = devices;
    EndDialog(IDOK);
}

void CDevicesDlg::AddIntroduction() {
    // The form is laid out at fixed places: it moves down by the line's
    // height and the dialog grows by as much, so every control keeps its
    // place relative to the others.
    constexpr int kMargin = 10;
    auto* pLabel = new QLabel(ToQString(m_strIntroduction), this);
    pLabel->setObjectName(QStringLiteral("introduction"));
    pLabel->setWordWrap(true);
    QFont font = pLabel->font();
    font.setBold(true);
    pLabel->setFont(font);
    const int nWidth = width() - 2 * kMargin;
    // Measured after the font is set, because bold text may wrap to more lines. With a height of
    // 32, the controls move down by 42 and the dialog grows by 42.
    const int nHeight = pLabel->heightForWidth(nWidth);
    // Direct children only: nested widgets move with their parent and would otherwise shift twice.
    for (QWidget* pChild : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (pChild != pLabel)
            pChild->move(pChild->x(), pChild->y() + nHeight + kMargin);
    }
    pLabel->setGeometry(kMargin, kMargin, nWidth, nHeight);
    setFixedSize(width(), height() + nHeight + kMargin);
}
