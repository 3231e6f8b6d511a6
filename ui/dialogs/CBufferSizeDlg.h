/*
 * Declares the dialog that edits the capture buffer limit, with the range its input must keep.
 */
#pragma once
#include "ui/dialogs/COptionDialog.h"

#include "res/ResourceIds.h"
#include <cstdint>

// The capture buffer size in units of 1024 records, 8 to 1000.
class CBufferSizeDlg : public COptionDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = IDD_BUFFER_SIZE;
    static constexpr uint32_t kMinSize = 8;
    static constexpr uint32_t kMaxSize = 1000;

    explicit CBufferSizeDlg(const CResourceModule& module, QWidget* pParent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnOK() override;

    // In units of 1024 records; filled from the settings in OnInitDialog and converted back in
    // OnOK.
    uint32_t m_nSize = 0;
};
