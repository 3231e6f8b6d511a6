#include "ui/dialogs/CFramesDlg.h"

#include "core/FrameSettings.h"
#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252Qt.h"
#include "settings/CSettings.h"
#include "ui/dialogs/CDataExchange.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

// "3646 µs at 9600 8N1": the automatic gap as the line gives it, so the
// user sees what "automatic" is before choosing another value.
std::string AutoGapText(const CResourceModule& module, const CSettings& settings) {
    const SerialLineParams line = LineParamsFromSettings(settings);
    const int64_t llMicros = (AutoFrameGapNs(line) + 500) / 1000;
    const std::string strLine = std::to_string(line.nBaud) + " " + std::to_string(line.nDataBits) +
                                line.cParity + std::to_string(line.nStopBits);
    return FillArguments(module.LoadString(IDS_FRAME_GAP_AUTO),
                         {std::to_string(llMicros), strLine});
}

} // namespace

CFramesDlg::CFramesDlg(const CResourceModule& module, QWidget* pParent)
    : COptionDialog(module, kTemplateId, pParent) {
    BindHelpButton();
}

bool CFramesDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    const CSettings& settings = Settings();
    // A gap of 0 or less is automatic, as the frames read it.
    m_nGapUs = settings.m_nFrameGap > 0 ? settings.m_nFrameGap : 0;
    m_nGapChoice = m_nGapUs > 0 ? 1 : 0;
    m_nProtocol =
        FrameProtocolFromSetting(settings.m_strProtocol) == EFrameProtocol::ModbusRtu ? 1 : 0;
    if (auto* pAuto = GetDlgItemAs<QRadioButton>(IDC_FRAMES_GAP_AUTO))
        pAuto->setText(ToQString(AutoGapText(m_module, settings)));
    if (auto* pValue = GetDlgItemAs<QRadioButton>(IDC_FRAMES_GAP_VALUE))
        connect(pValue, &QRadioButton::toggled, this, [this] { EnableGapEdit(); });
    UpdateData(false);
    EnableGapEdit();
    return true;
}

void CFramesDlg::EnableGapEdit() {
    auto* pValue = GetDlgItemAs<QRadioButton>(IDC_FRAMES_GAP_VALUE);
    if (auto* pEdit = GetDlgItemAs<QLineEdit>(IDC_FRAMES_GAP_EDIT))
        pEdit->setEnabled(pValue != nullptr && pValue->isChecked());
}

void CFramesDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Radio(dx, IDC_FRAMES_GAP_AUTO, m_nGapChoice);
    DDX_Radio(dx, IDC_FRAMES_PROTOCOL_NONE, m_nProtocol);
    auto* pEdit = GetDlgItemAs<QLineEdit>(IDC_FRAMES_GAP_EDIT);
    if (!dx.IsActive() || pEdit == nullptr)
        return;
    if (!dx.m_bSaveAndValidate) {
        pEdit->setText(m_nGapUs > 0 ? QString::number(m_nGapUs) : QString());
        return;
    }
    // The typed value counts only with its radio chosen; automatic keeps
    // whatever the field holds out of the settings.
    if (m_nGapChoice != 1)
        return;
    int nGap = 0;
    if (!ParseDialogInt(pEdit->text().toStdString(), nGap) || nGap < kMinGapUs ||
        nGap > kMaxGapUs) {
        dx.PrepareEditCtrl(IDC_FRAMES_GAP_EDIT);
        dx.FailWithPrompt(IDS_FRAME_GAP_RANGE, std::to_string(kMinGapUs),
                          std::to_string(kMaxGapUs));
        return;
    }
    m_nGapUs = nGap;
}

void CFramesDlg::OnOK() {
    if (!UpdateData(true))
        return;
    CSettings& settings = Settings();
    // A group with no radio checked (-1) keeps what is stored.
    if (m_nGapChoice == 0)
        settings.m_nFrameGap = 0;
    else if (m_nGapChoice == 1)
        settings.m_nFrameGap = m_nGapUs;
    if (m_nProtocol == 0 || m_nProtocol == 1)
        settings.m_strProtocol = std::string(FrameProtocolSettingText(
            m_nProtocol == 1 ? EFrameProtocol::ModbusRtu : EFrameProtocol::None));
    EndDialog(IDOK);
}
