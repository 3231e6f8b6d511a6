#include "ui/shell/CVomarApp.h"

#include "platform/CProfileFile.h"
#include "platform/FilePath.h"
#include "platform/Win1252.h"
#include "platform/Win1252Qt.h"
#include "res/ExecutableStrings.h"
#include "res/ResourceIds.h"
#include "settings/CSettings.h"
#include "settings/SettingsPath.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CHelpTextDlg.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CMenuBuilder.h"
#include "ui/shell/CSignalCloser.h"
#include "ui/shell/CSplashWnd.h"
#include "ui/shell/CVomarDoc.h"
#include "ui/views/ComEditFrame.h"
#include "ui/views/ComFramesFrame.h"
#include "ui/views/ComFramesView.h"
#include "ui/views/ComListFrame.h"

#include <QMessageBox>
#include <QStringList>
#include <cstdio>

CVomarApp::CVomarApp() : CVomarApp(DirectoryOf(ExecutablePath()), DefaultSettingsPath()) {}

CVomarApp::CVomarApp(std::string strAppDir, std::string strSettingsPath)
    : m_strAppDir(std::move(strAppDir)), m_strSettingsPath(std::move(strSettingsPath)) {}

CVomarApp::~CVomarApp() {
    ExitInstance();
}

void CVomarApp::ExitInstance() {
    m_pChild = nullptr;
    m_pDocument.reset();
    m_pMainFrame.reset();
}

bool CVomarApp::ParseShowSplash(const QStringList& arguments) {
    for (const QString& strArgument : arguments) {
        if (strArgument.size() < 2 || (strArgument[0] != u'-' && strArgument[0] != u'/'))
            continue;
        const QString strSwitch = strArgument.mid(1);
        if (strSwitch.compare(QStringLiteral("Embedding"), Qt::CaseInsensitive) == 0 ||
            strSwitch.compare(QStringLiteral("Automation"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

std::string CVomarApp::MakeAppPath(const std::string& strFileName) const {
    // Only the name and extension count, whichever separator a hand-written
    // setting used.
    const size_t nSeparator = strFileName.find_last_of("/\\");
    const std::string strName =
        nSeparator == std::string::npos ? strFileName : strFileName.substr(nSeparator + 1);
    if (m_strAppDir.empty() || m_strAppDir.back() == '/')
        return m_strAppDir + strName;
    return m_strAppDir + "/" + strName;
}

bool CVomarApp::LoadLanguageModule(const std::string& strFileName) {
    if (m_languageModule.Load(MakeAppPath(strFileName))) {
        // Qt's own texts (context menus, standard buttons) follow the module.
        m_languageModule.InstallQtTranslator();
        return true;
    }
    // No module is loaded now, so the text is the executable's own; the line
    // below it names the file and what was wrong with it.
    const std::string& strWhy = m_languageModule.GetErrorText();
    std::fprintf(stderr, "vomar: %s\n", strWhy.c_str());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vomar"),
                    QString::fromStdString(Win1252ToUtf8(ExecutableString(IDS_RESOURCE_DLL_ERROR)) +
                                           "\n" + strWhy),
                    QMessageBox::Ok);
    box.exec();
    return false;
}

bool CVomarApp::InitInstance(const QStringList& arguments) {
    m_bShowSplash = ParseShowSplash(arguments);
    CSplashWnd::EnableSplashScreen(m_bShowSplash);
    // The help files lie beside the companions, named by the module.
    CHelpTextDlg::SetHelpFilePath(MakeAppPath("Vomar.hlp"));

    const std::string strLanguage =
        ReadProfileString(m_strSettingsPath, "Allgemeine Einstellungen", "Sprache", "Deutsch");
    if (!LoadLanguageModule(strLanguage + ".DLL"))
        return false;
    // After the module, so its message is in the session's language. A
    // picture that fails its checks has shown it; the program runs on
    // without the picture.
    m_bitmap.LoadFromFile(MakeAppPath("OEM.BMP"), &m_languageModule);

    m_pMainFrame = std::make_unique<CMainFrame>(m_languageModule, m_bitmap, m_strSettingsPath);
    m_pMainFrame->SetAppCommands({
        {ID_ARRANGE_HORIZONTAL, [this] { OnArrangeHorizontal(); }},
        {ID_ARRANGE_VERTICAL, [this] { OnArrangeVertical(); }},
        {ID_ARRANGE_FRAMES, [this] { OnArrangeFrames(); }},
        {ID_APP_ABOUT, [this] { OnAppAbout(); }},
    });
    if (!m_pMainFrame->LoadFrame(IDR_MAINFRAME)) {
        m_pMainFrame.reset();
        return false;
    }
    m_pMainFrame->show();

    const std::string& strLayout = m_pMainFrame->GetSettings().m_strLayout;
    if (strLayout == "Horizontal")
        ArrangeHorizontal();
    else if (strLayout == "Rahmen")
        ArrangeFrames();
    else
        ArrangeVertical();
    // A first start asks for the devices before any port opens.
    if (m_pMainFrame->IsFirstStart() && !CSignalCloser::IsCloseRequested())
        m_pMainFrame->ChooseFirstDevices();
    // After SIGTERM and its like the window is about to close: the ports
    // would only be opened to be closed again, and what could go wrong
    // there would be said in boxes no one is there to read.
    if (!CSignalCloser::IsCloseRequested())
        m_pMainFrame->OpenPortsAndCheckDrivers();
    return true;
}

// ---------------------------------------------------------------- layout

void CVomarApp::CloseAllDocuments() {
    if (m_pChild == nullptr)
        return;
    m_pMainFrame->RemoveChild(m_pChild);
    m_pChild = nullptr;
    m_pDocument.reset();
}

void CVomarApp::Arrange(ELayout eLayout) {
    CMainFrame& frame = *m_pMainFrame;
    frame.ClosePorts();
    CloseAllDocuments();
    ++m_nLayoutSwitches;

    m_pDocument = std::make_unique<CVomarDoc>();
    m_pDocument->OnNewDocument(m_languageModule);
    const QString strCaption = ToQString(m_languageModule.LoadString(IDS_CHILD_CAPTION));
    if (eLayout == ELayout::Horizontal) {
        auto* pFrame = new ComEditFrame(strCaption);
        frame.SetEditView(pFrame->GetView());
        m_pChild = pFrame;
    } else if (eLayout == ELayout::Frames) {
        auto* pFrame = new ComFramesFrame(
            strCaption, ModuleTexts(IDS_FRAME_COLUMN_FIRST, IDS_FRAME_COLUMN_COUNT), FrameTexts(),
            frame.GetFrameOptions());
        frame.SetFramesView(pFrame->GetView());
        m_pChild = pFrame;
    } else {
        auto* pFrame =
            new ComListFrame(strCaption, ModuleTexts(IDS_COLUMN_FIRST, IDS_COLUMN_COUNT));
        frame.SetListView(pFrame->GetView());
        m_pChild = pFrame;
    }
    frame.AddChild(m_pChild);
    frame.SetDocumentTitle(m_pDocument->GetTitle());
    frame.TileChildren();
    frame.SetLayout(eLayout == ELayout::Horizontal ? "Horizontal"
                    : eLayout == ELayout::Frames   ? "Rahmen"
                                                   : "Vertikal");
    frame.ApplyDisplaySettings();
}

QStringList CVomarApp::ModuleTexts(int nFirstId, int nCount) const {
    QStringList texts;
    for (int i = 0; i < nCount; ++i)
        texts << ToQString(m_languageModule.LoadString(nFirstId + i));
    return texts;
}

FrameTableTexts CVomarApp::FrameTexts() const {
    return {m_languageModule.LoadString(IDS_FRAME_CRC_OK),
            m_languageModule.LoadString(IDS_FRAME_CRC_BAD),
            m_languageModule.LoadString(IDS_FRAME_NO_ANSWER),
            m_languageModule.LoadString(IDS_FRAME_BROADCAST),
            m_languageModule.LoadString(IDS_FRAME_EXCEPTION)};
}

void CVomarApp::ArrangeHorizontal() {
    Arrange(ELayout::Horizontal);
}

void CVomarApp::ArrangeVertical() {
    Arrange(ELayout::Vertical);
}

void CVomarApp::ArrangeFrames() {
    Arrange(ELayout::Frames);
}

void CVomarApp::OnArrangeHorizontal() {
    SwitchLayout(ELayout::Horizontal);
}

void CVomarApp::OnArrangeVertical() {
    SwitchLayout(ELayout::Vertical);
}

void CVomarApp::OnArrangeFrames() {
    SwitchLayout(ELayout::Frames);
}

void CVomarApp::SwitchLayout(ELayout eLayout) {
    Arrange(eLayout);
    m_pMainFrame->RefillView();
    m_pMainFrame->UpdateCaptureState();
    // The counts of a new run, not those of the capture shown before.
    m_pMainFrame->UpdateStatusBar();
}

void CVomarApp::OnAppAbout() {
    CAboutDlg dialog(m_languageModule, m_bitmap.GetImage(), m_pMainFrame.get());
    dialog.DoModal();
}
