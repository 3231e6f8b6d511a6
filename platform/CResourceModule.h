#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QTranslator;

// One entry of a menu read from a language module. Texts are Windows-1252;
// '&' marks the mnemonic letter as in the module's menu description.
struct CMenuEntry {
    enum EKind { Popup, Command, Separator };
    EKind m_eKind = Command;
    int m_nId = 0;                      // command id; 0 for popups and separators
    std::string m_strText;              // caption with its '&' mnemonic
    std::string m_strShortcut;          // key sequence in Qt's portable notation, or empty
    std::string m_strTip;               // status bar text, or empty
    bool m_bCheckable = false;          // the command carries a check mark
    bool m_bRadio = false;              // ... as one choice of several (checkable="radio")
    std::vector<CMenuEntry> m_children; // entries of a popup
};

// A loaded language module: the data-only resource file "<name>.DLL" beside
// the executable that holds every text, the main menu, the icon and the
// dialog forms of the user interface, and Qt's own translation for its
// language. Once a module is loaded, these come from it and from nowhere
// else; nothing in the file is executed.
//
// The file is read once and checked whole before Qt sees it: its checksum,
// then every offset and length of its resource tree. Qt is given the checked
// bytes, never the path, so a file changed on disk afterwards does not
// matter.
//
// Load, Unload and the destructor belong to the user-interface thread; the
// read operations only read what Load left and may be called from any thread
// while the module stays loaded.
class CResourceModule {
  public:
    enum EError {
        ErrorNone = 0,
        ErrorFileMissing,     // no file of that name
        ErrorNotResourceFile, // the file is not a resource file
        ErrorNoMarker,        // a resource file, but not a Vomar language module
        ErrorBadStringTable,  // the string table has a malformed line or a duplicate id
        ErrorUnreadable,      // the file could not be read, or is too large for a module
        ErrorDamaged,         // its checksum or its resource tree is wrong
    };

    CResourceModule();
    ~CResourceModule();
    CResourceModule(const CResourceModule&) = delete;
    CResourceModule& operator=(const CResourceModule&) = delete;

    // Unloads the module loaded before, then loads the file. FALSE when the
    // file is not a valid module; the reason stays in GetLastError and
    // GetErrorText, and no module is loaded afterwards.
    bool Load(const std::string& strPath);
    void Unload();
    bool IsLoaded() const { return m_bLoaded; }
    int GetLastError() const { return m_nLastError; }
    // After a failed Load: the file and what was wrong with it, such as
    // "/opt/vomar/Deutsh.DLL: No such file or directory". UTF-8, as file
    // names are; empty after a successful Load.
    const std::string& GetErrorText() const { return m_strErrorText; }
    const std::string& GetPath() const { return m_strPath; }
    // The language the marker names ("Deutsch", "English").
    const std::string& GetLanguageName() const { return m_strLanguage; }

    // Strings: Windows-1252 text; FALSE or an empty string for an id the
    // module does not hold.
    bool LoadString(int nId, std::string& strText) const;
    std::string LoadString(int nId) const;
    std::vector<int> GetStringIds() const;
    // A message with one number, such as IDS_FILE_OPEN_ERROR: the number
    // replaces the text's first "%1" or "%d"; a text with neither gets it
    // appended after one blank.
    std::string FormatWithNumber(int nId, long long nValue) const;

    // The menu of that id. FALSE when the module has none or its description
    // is malformed.
    bool LoadMenu(int nId, std::vector<CMenuEntry>& entries) const;
    // The bytes of dialog template nId, a Qt Designer form. FALSE when the
    // module has no such template.
    bool LoadDialogTemplate(int nId, std::string& strForm) const;
    // The window icon as PNG files, one per size; empty without an icon.
    std::vector<std::string> LoadIconImages() const;

    // Installs the module's translation of Qt's own texts (context menus,
    // standard buttons, file and print dialogs) in the application, until
    // Unload. FALSE without an application or when the module carries none.
    bool InstallQtTranslator();

  private:
    bool Fail(int nError, const std::string& strReason);
    bool ReadEntry(const std::string& strName, std::string& strData) const;
    // On failure nBadLine is the number of the line at fault.
    bool ParseStringTable(const std::string& strTable, int& nBadLine);

    bool m_bLoaded = false;
    int m_nLastError = ErrorNone;
    std::string m_strErrorText;
    std::string m_strPath;                        // the file loaded
    std::string m_strMapRoot;                     // where its resources appear, unique per load
    std::vector<uint8_t> m_data;                  // the checked bytes Qt reads while registered
    std::unique_ptr<QTranslator> m_pQtTranslator; // reads m_data: goes first
    std::string m_strLanguage;
    std::map<int, std::string> m_strings;
};
