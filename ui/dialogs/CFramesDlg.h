#pragma once
#include "res/ResourceIds.h"
#include "ui/dialogs/COptionDialog.h"

#include <string>

// The frames: the gap that ends a port's frame, automatic (shown in
// microseconds for the port settings' line) or a value typed in
// microseconds, and the protocol they are read as. Section "Rahmen".
class CFramesDlg : public COptionDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = IDD_FRAMES;
    // Half an hour: far beyond any line's pause, and within the stored
    // key's range.
    static constexpr int kMinGapUs = 1;
    static constexpr int kMaxGapUs = 1'800'000'000;

    explicit CFramesDlg(const CResourceModule& module, QWidget* pParent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnOK() override;

    // 0 automatic, 1 the typed gap; 0 none, 1 Modbus RTU.
    int m_nGapChoice = 0;
    int m_nProtocol = 0;
    int m_nGapUs = 0;

  private:
    // The typed gap counts only while its radio is chosen.
    void EnableGapEdit();
};
