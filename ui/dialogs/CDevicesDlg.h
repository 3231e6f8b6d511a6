#pragma once
#include "platform/CSerialDeviceMap.h"
#include "ui/dialogs/CModuleDialog.h"

#include <string>
#include <vector>

// The device each of COM1 to COM4 opens: one of the serial devices found on
// this machine, or a path typed in; empty for the port's default device.
class CDevicesDlg : public CModuleDialog {
    Q_OBJECT

  public:
    explicit CDevicesDlg(const CResourceModule& module, QWidget* pParent = nullptr);

    // In: the map to show; out on OK: the map chosen.
    CSerialDeviceMap m_devices;
    // The devices offered in every list, by default those found now.
    std::vector<std::string> m_offered;
    // A line shown above the form, saying why the dialog came up by itself
    // (Windows-1252); empty: the form alone.
    std::string m_strIntroduction;

    bool OnInitDialog() override;
    void OnOK() override;

  private:
    void AddIntroduction();
};
