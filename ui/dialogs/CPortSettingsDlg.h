#pragma once
#include "platform/CSerialDeviceMap.h"
#include "ui/dialogs/COptionDialog.h"
#include "ui/dialogs/CSpinPair.h"

#include <QString>
#include <cstdint>

// The port settings: baud rate, data bits, stop bits, parity, RTS and DTR,
// which COM port is the first and which the second interface, the device
// of each COM port, and how the display refreshes. Edits the main frame's
// settings in place, and only on OK.
class CPortSettingsDlg : public COptionDialog {
    Q_OBJECT

  public:
    // The threshold limits the edits accept; the arrows step narrower.
    static constexpr uint32_t kMaxRefreshChars = 50000;
    static constexpr uint32_t kMaxRefreshMs = 2000;
    static constexpr int kCharsSpinMin = 500;
    static constexpr int kCharsSpinMax = 5000;
    static constexpr int kMsSpinMin = 200;
    static constexpr int kMsSpinMax = 2000;
    // A rate no radio offers: from the table's lowest to what fast USB
    // adapters run.
    static constexpr uint32_t kMinOtherRate = 50;
    static constexpr uint32_t kMaxOtherRate = 20000000;

    explicit CPortSettingsDlg(const CResourceModule& module, QWidget* pParent = nullptr);

    CSpinPair m_spinChars;
    CSpinPair m_spinMs;
    int m_nDataDisplay = 0;
    uint32_t m_nRefreshChars = 0;
    uint32_t m_nRefreshMs = 0;
    // The rate of the other-rate field; 0 while it is empty.
    uint32_t m_nOtherRate = 0;
    // The devices as the dialog shows them; into the settings on OK.
    CSerialDeviceMap m_devices;

    void DoDataExchange(CDataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDataDisplay();
    void OnDevices();

  private:
    void ExchangeOtherRate(CDataExchange& dx);
    void EnableThresholds(bool bEnable);
    void ShowDevices();
    int CheckedPort(int nFirstId) const;
    bool IsChecked(int nId) const;
    void SetChecked(int nId, bool bChecked);

    // The interface radios' own captions, "COM1" to "COM4" of each group.
    QString m_strPortCaptions[2][CSerialDeviceMap::kPorts];
};
