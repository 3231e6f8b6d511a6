/*
 * Edits the serial port settings on copies and writes them to the record only when OK passes its
 * checks. OnInitDialog fills the controls from the record, partly through DoDataExchange and
 * partly by checking radio buttons directly, and OnOK reads them back the same two ways. The baud
 * rate has two sources, a radio group and a free field, which are kept mutually exclusive by
 * signal handlers. The device map is a working copy too, passed to the devices dialog and back,
 * and shown in the captions of the port radios.
 */
#include "ui/dialogs/CPortSettingsDlg.h"

#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "ui/dialogs/CDataExchange.h"
#include "ui/dialogs/CDevicesDlg.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// The port radios are addressed as first id plus n, so the ids of each group must be consecutive
// and in port order.
constexpr int kFirstPortRadios = IDC_PORT_FIRST_COM1;
constexpr int kSecondPortRadios = IDC_PORT_SECOND_COM1;
// Radio n stands for kPortBaudRates[n], so the ids must run without gaps and in the table's order.
constexpr int kBaudRadioCount = IDC_PORT_BAUD_LAST - IDC_PORT_BAUD_FIRST + 1;

// The controls the data-display flag switches, in the order they change.
constexpr int kThresholdControls[] = {IDC_PORT_REFRESH_MS_SPIN, IDC_PORT_REFRESH_CHARS_SPIN,
                                      IDC_PORT_REFRESH_MS, IDC_PORT_REFRESH_CHARS};

// A device path shown in a caption: '&' would mark a shortcut there.
QString CaptionText(const std::string& strDevice) {
    // "/dev/a&b" becomes "/dev/a&&b", which Qt draws with a single '&'.
    return QString::fromStdString(Win1252ToUtf8(strDevice)).replace('&', QStringLiteral("&&"));
}

} // namespace

CPortSettingsDlg::CPortSettingsDlg(const CResourceModule& module, QWidget* pParent)
    : COptionDialog(module, IDD_PORT_SETTINGS, pParent), m_spinChars(this), m_spinMs(this) {
    BindCommand(IDC_PORT_DATA_DISPLAY, [this] { OnDataDisplay(); });
    BindCommand(IDC_PORT_HELP, [this] { ShowHelpText(); });
    BindCommand(IDC_PORT_DEVICES, [this] { OnDevices(); });
}

void CPortSettingsDlg::DoDataExchange(CDataExchange& dx) {
    CModuleDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_PORT_DATA_DISPLAY, m_nDataDisplay);
    DDX_Text(dx, IDC_PORT_REFRESH_CHARS, m_nRefreshChars);
    DDV_MinMaxUInt(dx, m_nRefreshChars, 0, kMaxRefreshChars);
    DDX_Text(dx, IDC_PORT_REFRESH_MS, m_nRefreshMs);
    DDV_MinMaxUInt(dx, m_nRefreshMs, 0, kMaxRefreshMs);
    ExchangeOtherRate(dx);
}

void CPortSettingsDlg::ExchangeOtherRate(CDataExchange& dx) {
    auto* pEdit = GetDlgItemAs<QLineEdit>(IDC_PORT_OTHER_RATE);
    if (pEdit == nullptr || !dx.IsActive())
        return;
    // Empty is a field of its own: no other rate.
    if (!dx.m_bSaveAndValidate) {
        // 0 stands for no other rate and is shown as an empty field, not as "0".
        pEdit->setText(m_nOtherRate == 0 ? QString() : QString::number(m_nOtherRate));
        return;
    }
    if (pEdit->text().trimmed().isEmpty()) {
        m_nOtherRate = 0;
        return;
    }
    // A stored rate outside the limits passes through untouched; only what
    // the operator types is held to them, with one message that names the
    // field and its limits, however the number is wrong.
    if (!pEdit->isModified())
        return;
    // A number too large for uint fails the conversion and gets the same prompt as one out of
    // range: 49 and 20000001 are refused, 50 and 20000000 accepted.
    bool bNumber = false;
    const uint nRate = pEdit->text().trimmed().toUInt(&bNumber);
    if (!bNumber || nRate < kMinOtherRate || nRate > kMaxOtherRate) {
        dx.PrepareEditCtrl(IDC_PORT_OTHER_RATE);
        dx.FailWithPrompt(IDS_OTHER_RATE_RANGE, std::to_string(kMinOtherRate),
                          std::to_string(kMaxOtherRate));
        return;
    }
    m_nOtherRate = nRate;
}

bool CPortSettingsDlg::OnInitDialog() {
    const CSettings& settings = Settings();
    // Set before the base call, which already writes these members into the edits.
    m_nRefreshChars = static_cast<uint32_t>(settings.m_nRefreshChars);
    m_nRefreshMs = static_cast<uint32_t>(settings.m_nRefreshMs);
    CModuleDialog::OnInitDialog();

    m_spinChars.Attach(*this, IDC_PORT_REFRESH_CHARS_SPIN);
    m_spinChars.SetRange(kCharsSpinMin, kCharsSpinMax);
    // Only the low 16 bits reach the spin control; values up to the edit's limit of 50000 pass
    // unchanged.
    m_spinChars.SetPos(static_cast<int>(m_nRefreshChars & 0xFFFF));
    m_spinMs.Attach(*this, IDC_PORT_REFRESH_MS_SPIN);
    m_spinMs.SetRange(kMsSpinMin, kMsSpinMax);
    m_spinMs.SetPos(static_cast<int>(m_nRefreshMs & 0xFFFF));

    // Stays -1 when the table lacks the stored rate. No radio is checked then, and a positive rate
    // goes into the other-rate field instead.
    int nBaud = -1;
    for (int n = 0; n < kBaudRadioCount; ++n)
        if (kPortBaudRates[n] == settings.m_nBaudRate)
            nBaud = n;
    CheckRadioGroup(IDC_PORT_BAUD_FIRST, nBaud);
    m_nOtherRate =
        nBaud < 0 && settings.m_nBaudRate > 0 ? static_cast<uint32_t>(settings.m_nBaudRate) : 0;

    // A stored value without a radio of its own checks none, and OnOK then leaves it as it was.
    // The same holds for stop bits and parity below.
    CheckRadioGroup(IDC_PORT_DATA_8, settings.m_nDataBits == 8   ? 0
                                     : settings.m_nDataBits == 7 ? 1
                                                                 : -1);
    CheckRadioGroup(IDC_PORT_STOP_1, settings.m_nStopBits == 1   ? 0
                                     : settings.m_nStopBits == 2 ? 1
                                                                 : -1);
    CheckRadioGroup(IDC_PORT_PARITY_NONE, settings.m_cParity == 'N'   ? 0
                                          : settings.m_cParity == 'E' ? 1
                                          : settings.m_cParity == 'O' ? 2
                                                                      : -1);
    SetChecked(IDC_PORT_RTS, settings.m_nRts != 0);
    SetChecked(IDC_PORT_DTR, settings.m_nDtr != 0);
    // Ports count from 1 and radios from 0: port 3 gives index 2, while port 0 gives -1 and checks
    // none.
    auto portIndex = [](int nPort) {
        return nPort >= 1 && nPort <= CSerialDeviceMap::kPorts ? nPort - 1 : -1;
    };
    CheckRadioGroup(kFirstPortRadios, portIndex(settings.m_nFirstPort));
    CheckRadioGroup(kSecondPortRadios, portIndex(settings.m_nSecondPort));

    // The form's captions are kept before ShowDevices overwrites them. It builds on these
    // originals, so showing the devices again does not append a second name.
    for (int nGroup = 0; nGroup < 2; ++nGroup)
        for (int n = 0; n < CSerialDeviceMap::kPorts; ++n)
            if (auto* pRadio = GetDlgItemAs<QAbstractButton>(
                    (nGroup == 0 ? kFirstPortRadios : kSecondPortRadios) + n))
                m_strPortCaptions[nGroup][n] = pRadio->text();
    m_devices = settings.m_devices;
    ShowDevices();

    m_nDataDisplay = settings.m_nDataDisplay;
    if (m_nDataDisplay == 1)
        EnableThresholds(false);

    // Choosing a radio empties the other rate, typing one clears the
    // radios: one rate is chosen at a time, as the operator sees it.
    for (QRadioButton* pRadio : GetRadioGroup(IDC_PORT_BAUD_FIRST))
        connect(pRadio, &QAbstractButton::clicked, this, [this] {
            if (auto* pEdit = GetDlgItemAs<QLineEdit>(IDC_PORT_OTHER_RATE))
                pEdit->clear();
        });
    if (auto* pEdit = GetDlgItemAs<QLineEdit>(IDC_PORT_OTHER_RATE)) {
        // A rate is digits: anything else never enters the field.
        pEdit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), pEdit));
        // textEdited comes from the operator's typing only, not from clear(), and CheckRadioGroup
        // causes no clicked signal, so the two handlers cannot set each other off. Emptying the
        // field leaves the radios alone.
        connect(pEdit, &QLineEdit::textEdited, this, [this](const QString& strText) {
            if (!strText.trimmed().isEmpty())
                CheckRadioGroup(IDC_PORT_BAUD_FIRST, -1);
        });
    }

    // The base call ran before m_nOtherRate and m_nDataDisplay were set, so the controls are
    // filled again.
    UpdateData(false);
    return true;
}

void CPortSettingsDlg::OnDataDisplay() {
    // DoDataExchange takes the check box first, so the flag is current before the number fields
    // are looked at.
    UpdateData(true);
    EnableThresholds(m_nDataDisplay != 1);
}

void CPortSettingsDlg::OnDevices() {
    CDevicesDlg dlg(m_module, this);
    // The devices dialog works on its own copy; without OK there, m_devices and the captions stay
    // unchanged.
    dlg.m_devices = m_devices;
    if (dlg.DoModal() != IDOK)
        return;
    m_devices = dlg.m_devices;
    ShowDevices();
}

void CPortSettingsDlg::OnOK() {
    // Every check that can refuse comes before the first write, so a refused OK leaves the record
    // untouched.
    if (!UpdateData(true))
        return;
    if (m_nRefreshChars > kMaxRefreshChars || m_nRefreshMs > kMaxRefreshMs)
        return;
    const int nFirst = CheckedPort(kFirstPortRadios);
    const int nSecond = CheckedPort(kSecondPortRadios);
    // CheckedPort gives 0 for a group with nothing checked, so two empty groups count as the same
    // port as well.
    if (nFirst == nSecond) {
        MessageBox(m_module.LoadString(IDS_SAME_INTERFACE));
        return;
    }

    CSettings& settings = Settings();
    settings.m_nFirstPort = nFirst;
    settings.m_nSecondPort = nSecond;
    bool bBaudChosen = false;
    for (int n = 0; n < kBaudRadioCount; ++n) {
        if (IsChecked(IDC_PORT_BAUD_FIRST + n)) {
            settings.m_nBaudRate = kPortBaudRates[n];
            bBaudChosen = true;
        }
    }
    // A checked radio wins over the field. With neither, the stored rate stays.
    if (!bBaudChosen && m_nOtherRate != 0)
        settings.m_nBaudRate = static_cast<int>(m_nOtherRate);
    // Separate tests without a fallback: a group with nothing checked keeps its stored value.
    if (IsChecked(IDC_PORT_DATA_7))
        settings.m_nDataBits = 7;
    if (IsChecked(IDC_PORT_DATA_8))
        settings.m_nDataBits = 8;
    if (IsChecked(IDC_PORT_STOP_1))
        settings.m_nStopBits = 1;
    if (IsChecked(IDC_PORT_STOP_2))
        settings.m_nStopBits = 2;
    if (IsChecked(IDC_PORT_PARITY_NONE))
        settings.m_cParity = 'N';
    if (IsChecked(IDC_PORT_PARITY_EVEN))
        settings.m_cParity = 'E';
    if (IsChecked(IDC_PORT_PARITY_ODD))
        settings.m_cParity = 'O';
    settings.m_nRts = IsChecked(IDC_PORT_RTS) ? 1 : 0;
    settings.m_nDtr = IsChecked(IDC_PORT_DTR) ? 1 : 0;
    settings.m_nDataDisplay = m_nDataDisplay;
    settings.m_nRefreshMs = static_cast<int>(m_nRefreshMs);
    settings.m_nRefreshChars = static_cast<int>(m_nRefreshChars);
    settings.m_devices = m_devices;
    EndDialog(IDOK);
}

void CPortSettingsDlg::EnableThresholds(bool bEnable) {
    // Controls the form does not have are skipped.
    for (int nId : kThresholdControls)
        if (QWidget* pControl = GetDlgItem(nId))
            pControl->setEnabled(bEnable);
}

void CPortSettingsDlg::ShowDevices() {
    for (int nGroup = 0; nGroup < 2; ++nGroup) {
        for (int n = 0; n < CSerialDeviceMap::kPorts; ++n) {
            auto* pRadio = GetDlgItemAs<QAbstractButton>(
                (nGroup == 0 ? kFirstPortRadios : kSecondPortRadios) + n);
            if (pRadio == nullptr)
                continue;
            const std::string strDevice = m_devices.GetDevice(n + 1);
            // "COM1" with device /dev/ttyS0 reads "COM1 (/dev/ttyS0)".
            pRadio->setText(m_strPortCaptions[nGroup][n] + QStringLiteral(" (") +
                            CaptionText(strDevice) + QLatin1Char(')'));
            // A long stable name may not fit beside the radio.
            pRadio->setToolTip(QString::fromStdString(Win1252ToUtf8(strDevice)));
        }
    }
}

// The port number counted from 1, the reverse of portIndex in OnInitDialog; 0 when none is
// checked.
int CPortSettingsDlg::CheckedPort(int nFirstId) const {
    int nPort = 0;
    for (int n = 0; n < CSerialDeviceMap::kPorts; ++n)
        if (IsChecked(nFirstId + n))
            nPort = n + 1;
    return nPort;
}

// A control that is missing or is no button counts as unchecked.
bool CPortSettingsDlg::IsChecked(int nId) const {
    const auto* pButton = GetDlgItemAs<QAbstractButton>(nId);
    return pButton != nullptr && pButton->isChecked();
}

void CPortSettingsDlg::SetChecked(int nId, bool bChecked) {
    if (auto* pButton = GetDlgItemAs<QAbstractButton>(nId))
        pButton->setChecked(bChecked);
}
