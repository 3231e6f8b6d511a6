#pragma once
#include "core/FrameTableText.h"
#include "platform/CResourceModule.h"
#include "ui/shell/COemBitmap.h"

#include <QStringList>
#include <memory>
#include <string>

class CMainFrame;
class CVomarDoc;
class ComChildFrame;

// The application object: runs start-up (command line, OEM picture, splash
// flag, language module, main frame, first layout, the first start's
// devices, ports) and owns the
// window layout. A layout switch closes the child window with its document
// and opens exactly one new one, with the edit view ("Horizontal"), the
// list view ("Vertikal") or the frames view ("Rahmen").
class CVomarApp {
  public:
    // The program as installed: companions and settings beside the
    // executable.
    CVomarApp();
    // Companions (language modules, OEM.BMP) taken from strAppDir and the
    // settings kept in strSettingsPath: a second setup, or a test.
    CVomarApp(std::string strAppDir, std::string strSettingsPath);
    ~CVomarApp();
    CVomarApp(const CVomarApp&) = delete;
    CVomarApp& operator=(const CVomarApp&) = delete;

    // The start-up sequence; false when the program must end at once.
    // arguments are the program's arguments without its name.
    bool InitInstance(const QStringList& arguments);
    // Destroys the main frame, which saves the settings. Called once the
    // main loop has ended.
    void ExitInstance();

    // The directory of the executable joined with the file name of
    // strFileName; any directory in strFileName is dropped.
    std::string MakeAppPath(const std::string& strFileName) const;
    // Loads the module strFileName from the executable's directory. On
    // failure the executable's own message IDS_RESOURCE_DLL_ERROR is shown
    // and false returned.
    bool LoadLanguageModule(const std::string& strFileName);

    enum class ELayout { Horizontal, Vertical, Frames };

    void ArrangeHorizontal();
    void ArrangeVertical();
    void ArrangeFrames();

    // Command handlers.
    void OnArrangeHorizontal();
    void OnArrangeVertical();
    void OnArrangeFrames();
    void OnAppAbout();

    // Whether the command line lets the splash window show: not with a
    // switch "Embedding" or "Automation" (any letter case, "-" or "/").
    static bool ParseShowSplash(const QStringList& arguments);

    const std::string& GetAppDir() const { return m_strAppDir; }
    const std::string& GetSettingsPath() const { return m_strSettingsPath; }
    bool GetShowSplash() const { return m_bShowSplash; }
    ComChildFrame* GetChild() const { return m_pChild; }
    CVomarDoc* GetDocument() const { return m_pDocument.get(); }
    // Layout switches so far, the first at start-up included.
    int GetLayoutSwitches() const { return m_nLayoutSwitches; }

    COemBitmap m_bitmap;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    CResourceModule m_languageModule;

  private:
    void Arrange(ELayout eLayout);
    // The layout command: the new layout shows the current buffer, then the
    // capture state is applied.
    void SwitchLayout(ELayout eLayout);
    void CloseAllDocuments();
    // The module's strings nFirstId and the nCount - 1 after it.
    QStringList ModuleTexts(int nFirstId, int nCount) const;
    // The words of the frames layout's cells.
    FrameTableTexts FrameTexts() const;

    std::string m_strAppDir;
    std::string m_strSettingsPath;
    bool m_bShowSplash = true;
    std::unique_ptr<CVomarDoc> m_pDocument;
    ComChildFrame* m_pChild = nullptr;
    int m_nLayoutSwitches = 0;
};
