#pragma once
#include "res/ResourceIds.h"
#include <QDialog>
#include <string>

class QImage;
class CResourceModule;

// The about box: form IDD_ABOUTBOX of the language module, with the OEM
// picture painted at (145, 7) of its client area, where the form leaves room.
class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = IDD_ABOUTBOX;
    static constexpr int kPictureX = 145;
    static constexpr int kPictureY = 7;
    // Where the line on the port readers' priority goes: left of the OK
    // button, below the form's texts.
    static constexpr int kPriorityX = 10;
    static constexpr int kPriorityY = 184;
    static constexpr int kPriorityWidth = 230;
    static constexpr int kPriorityHeight = 34;

    // picture is the program's picture as loaded at start-up (null when it
    // failed to load, and then nothing is drawn).
    CAboutDlg(const CResourceModule& module, const QImage& picture, QWidget* pParent = nullptr);

    // Runs the box modally; -1 without running it when the module has no
    // usable form IDD_ABOUTBOX.
    int DoModal();
    bool IsTemplateLoaded() const { return m_bTemplateLoaded; }

    // The line on the port readers' priority (IDS_READER_PRIORITY or
    // IDS_READER_PRIORITY_NORMAL); empty while no reader has run yet.
    static std::string FormatReaderPriority(const CResourceModule& module);

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    const QImage& m_picture;
    bool m_bTemplateLoaded = false;
};
