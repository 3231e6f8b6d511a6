#pragma once
#include <QDialog>
#include <string>

class COemBitmap;
class CResourceModule;

// The about box: form 100 of the language module, with the OEM picture
// painted at (145, 7) of its client area, where the form leaves room.
class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = 100;
    static constexpr int kPictureX = 145;
    static constexpr int kPictureY = 7;
    // Where the line on the port readers' priority goes: left of the OK
    // button, below the form's texts.
    static constexpr int kPriorityX = 10;
    static constexpr int kPriorityY = 184;
    static constexpr int kPriorityWidth = 230;
    static constexpr int kPriorityHeight = 34;

    CAboutDlg(const CResourceModule& module, const COemBitmap& bitmap, QWidget* pParent = nullptr);

    // Runs the box modally; -1 without running it when the module has no
    // usable form 100.
    int DoModal();
    bool IsTemplateLoaded() const { return m_bTemplateLoaded; }

    // The line on the port readers' priority (string 182 or 183); empty
    // while no reader has run yet.
    static std::string FormatReaderPriority(const CResourceModule& module);

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    const COemBitmap& m_bitmap;
    bool m_bTemplateLoaded = false;
};
