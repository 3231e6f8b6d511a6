#pragma once
// Driving a command's modal windows one after the other, offscreen.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

inline void Click(QWidget* pWidget) {
    auto* pButton = qobject_cast<QAbstractButton*>(pWidget);
    ASSERT_NE(pButton, nullptr);
    pButton->click();
}

// Types the path into a file chooser's name field and confirms, as a user
// does. selectFile() leaves the field alone while it has the focus, which
// on a busy machine it may already have.
inline void AcceptFile(QFileDialog* pChooser, const QString& strPath) {
    auto* pName = pChooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(pName, nullptr);
    pName->setText(strPath);
    QMetaObject::invokeMethod(pChooser, "accept");
}

// Runs the steps one after the other, each once the modal window before it
// is up; a step that finds no modal window waits for it.
class CModalScript {
  public:
    using Step = std::function<void(QWidget*)>;
    explicit CModalScript(std::vector<Step> steps) : m_steps(std::move(steps)) { Next(0); }
    ~CModalScript() { *m_pAlive = false; }
    bool Done() const { return m_nDone == m_steps.size(); }

  private:
    static constexpr int kMaxTries = 6000; // 60 s at 10 ms

    void Next(int nTries) {
        auto pAlive = m_pAlive;
        QTimer::singleShot(10, qApp, [this, pAlive, nTries] {
            if (!*pAlive || Done())
                return;
            QWidget* pModal = QApplication::activeModalWidget();
            if (pModal == nullptr || pModal == m_pLast.data()) {
                // A generous bound, only so that a window that never comes
                // fails the test instead of hanging it.
                if (nTries < kMaxTries) {
                    Next(nTries + 1);
                } else if (pModal != nullptr) {
                    // The window a step answered is still open, or the next
                    // one never came: close what is open, so the command
                    // returns and the test fails instead of hanging.
                    pModal->close();
                    if (QApplication::activeModalWidget() == pModal)
                        if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                            pDialog->reject();
                    Next(0);
                }
                return;
            }
            m_pLast = pModal;
            Step step = m_steps[m_nDone++];
            // The step may open a nested loop: schedule the next one first.
            Next(0);
            step(pModal);
        });
    }
    std::vector<Step> m_steps;
    size_t m_nDone = 0;
    // Cleared when that window goes, so a new one made at the same address
    // counts as the next window.
    QPointer<QWidget> m_pLast;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};

// Triggers a menu command with the steps answering the windows it opens.
inline void RunScripted(QAction* pAction, std::vector<CModalScript::Step> steps) {
    ASSERT_NE(pAction, nullptr);
    ASSERT_TRUE(pAction->isEnabled());
    CModalScript script(std::move(steps));
    pAction->trigger();
    EXPECT_TRUE(script.Done()) << "the command did not open every window";
}

// Answers a message box with button, keeping its text if asked.
inline CModalScript::Step Answer(QMessageBox::StandardButton button, std::string* pText = nullptr) {
    return [button, pText](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        ASSERT_NE(pBox, nullptr);
        if (pText != nullptr)
            *pText = pBox->text().toStdString();
        ASSERT_NE(pBox->button(button), nullptr);
        Click(pBox->button(button));
    };
}
