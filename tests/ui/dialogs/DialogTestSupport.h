#pragma once
// Driving modal dialogs offscreen: steps that run once the dialog's own loop
// is up, and a closer that answers the next message box and keeps its text.
#include "tests/support/BrandingTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

inline QApplication& DialogTestApp() {
    return BrandingApp();
}

// Runs step as soon as the event loop of the next modal dialog runs.
inline void WhenModal(std::function<void()> step) {
    QTimer::singleShot(0, qApp, std::move(step));
}

// Answers the next message box with OK and records its text (UTF-8); each
// call handles one box. Gives up after about five seconds.
class CMessageBoxCloser {
  public:
    CMessageBoxCloser() { Poll(m_pText, m_pCount, 0); }
    const std::string& Text() const { return *m_pText; }
    int Count() const { return *m_pCount; }

  private:
    static void Poll(std::shared_ptr<std::string> pText, std::shared_ptr<int> pCount, int nTries) {
        QTimer::singleShot(10, qApp, [pText, pCount, nTries] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (pBox != nullptr) {
                *pText = pBox->text().toStdString();
                ++*pCount;
                pBox->button(QMessageBox::Ok)->click();
            } else if (nTries < 500) {
                Poll(pText, pCount, nTries + 1);
            }
        });
    }
    std::shared_ptr<std::string> m_pText = std::make_shared<std::string>();
    std::shared_ptr<int> m_pCount = std::make_shared<int>(0);
};

inline void ClickButton(QWidget* pWidget) {
    if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
        pButton->click();
}
