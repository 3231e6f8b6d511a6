#pragma once
#include "ui/dialogs/COptionDialog.h"

#include "res/ResourceIds.h"
#include <string>

class CDataExchange;
class CSettings;

// The trigger dialog, form IDD_TRIGGER: the start and the stop sequence, each
// as characters and as hexadecimal text, whether triggering is on and on
// which interface it listens. The two fields of a sequence mirror each other
// while the operator types in them; a field a handler writes starts no
// conversion of its own. OK writes the settings record, Cancel leaves it
// alone.
class CTriggerDlg : public COptionDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = IDD_TRIGGER;

    explicit CTriggerDlg(const CResourceModule& module, QWidget* pParent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnOK() override;

    // Field contents: the character fields as Windows-1252 bytes, the hex
    // fields as typed.
    std::string m_strStartChars;
    std::string m_strStartHex;
    std::string m_strStopChars;
    std::string m_strStopHex;
    int m_bTriggerEnabled = 0;
    int m_nTriggerPort = 0;

  private:
    void OnTriggerPort(int nPort);
    void OnCharsChanged(const std::string& strChars, std::string& strHex);
    void OnHexChanged(int nHexId, std::string& strHex, std::string& strChars);
};
