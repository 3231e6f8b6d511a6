#pragma once
#include <string>

class CResourceModule;

// The document of the single child window. It holds no data (the capture
// lives in the main frame) and only gives the window its title, which the
// main window adds to its own caption.
class CVomarDoc {
  public:
    // Loads the title, IDS_DOC_TITLE of the language module.
    bool OnNewDocument(const CResourceModule& module);

    // Closing a child or the program never asks to save: there is nothing
    // to save.
    bool SaveModified() const { return true; }

    const std::string& GetTitle() const { return m_strTitle; }

    std::string m_strTitle;
};
