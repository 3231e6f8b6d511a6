#pragma once
#include <cstdint>
#include <string>

class CModuleDialog;

// One data exchange between a dialog's members and its controls, the
// direction given by m_bSaveAndValidate (true: controls to members). The
// DDX_ functions move one value each and DDV_ functions check what the last
// one read; the first bad field stops the exchange: its prompt shows, the
// focus goes to the field, and every later call does nothing.
class CDataExchange {
  public:
    CDataExchange(CModuleDialog* pDlgWnd, bool bSaveAndValidate);

    bool m_bSaveAndValidate;
    CModuleDialog* m_pDlgWnd;

    // The control a following validation failure puts the focus on.
    void PrepareEditCtrl(int nId);
    void PrepareCtrl(int nId);
    // Ends the exchange as failed; the prompt has been shown already.
    void Fail();
    bool HasFailed() const { return m_bFailed; }
    // Whether a DDX_/DDV_ call is to act: not after a failure.
    bool IsActive() const { return !m_bFailed; }

    // Shows the module's prompt nPromptId with "%1" and "%2" filled in,
    // then fails.
    void FailWithPrompt(int nPromptId, const std::string& strFirst = {},
                        const std::string& strSecond = {});

  private:
    int m_nLastControl = 0;
    bool m_bLastIsEdit = false;
    bool m_bFailed = false;
};

// Numbers as text: a whole number with optional sign and surrounding blanks.
// Not a number, or one beyond the type, gives the prompt IDS_PARSE_INT
// (signed) or IDS_PARSE_UINT (unsigned).
void DDX_Text(CDataExchange& dx, int nId, int& nValue);
void DDX_Text(CDataExchange& dx, int nId, uint32_t& nValue);
// Windows-1252 text; the control shows it as Unicode.
void DDX_Text(CDataExchange& dx, int nId, std::string& strValue);
// 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange& dx, int nId, int& nValue);
// The index within the radio group that starts at nFirstId; -1 for none.
void DDX_Radio(CDataExchange& dx, int nFirstId, int& nValue);

// Range checks of the value just read, inclusive; the prompt
// IDS_PARSE_INT_RANGE with the two limits. They check only when saving.
void DDV_MinMaxInt(CDataExchange& dx, int nValue, int nMin, int nMax);
void DDV_MinMaxUInt(CDataExchange& dx, uint32_t nValue, uint32_t nMin, uint32_t nMax);

// The parsing the DDX_Text numbers use, for a text already in hand.
bool ParseDialogInt(const std::string& strText, int& nValue);
bool ParseDialogUInt(const std::string& strText, uint32_t& nValue);
