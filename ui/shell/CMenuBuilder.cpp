#include "ui/shell/CMenuBuilder.h"

#include "platform/Win1252.h"
#include "platform/Win1252Qt.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Where an action keeps the check mark the program gave it.
constexpr char kProgramChecked[] = "vomarChecked";

// Puts back the marks the program set on the action and, for a radio item,
// on the rest of its group: a choice may have moved Qt's mark to it.
void RestoreProgramState(QAction* pAction) {
    const QList<QAction*> actions =
        pAction->actionGroup() != nullptr ? pAction->actionGroup()->actions() : QList{pAction};
    for (QAction* pMember : actions)
        if (pMember->isCheckable())
            pMember->setChecked(pMember->property(kProgramChecked).toBool());
}

} // namespace

void CMenuBuilder::SetChecked(QAction* pAction, bool bChecked) {
    pAction->setProperty(kProgramChecked, bChecked);
    pAction->setChecked(bChecked);
}

std::map<int, QAction*> CMenuBuilder::Build(const std::vector<CMenuEntry>& entries,
                                            QMenuBar* pMenuBar, QObject* pOwner,
                                            const std::function<bool(int)>& isHandled,
                                            const CommandHandler& onCommand) {
    std::map<int, QAction*> actions;
    AddEntries(entries, nullptr, pMenuBar, pOwner, isHandled, onCommand, actions);
    return actions;
}

void CMenuBuilder::AddEntries(const std::vector<CMenuEntry>& entries, QMenu* pMenu,
                              QMenuBar* pMenuBar, QObject* pOwner,
                              const std::function<bool(int)>& isHandled,
                              const CommandHandler& onCommand, std::map<int, QAction*>& actions) {
    QActionGroup* pRadioGroup = nullptr;
    for (const CMenuEntry& entry : entries) {
        if (!entry.m_bRadio)
            pRadioGroup = nullptr;
        switch (entry.m_eKind) {
        case CMenuEntry::Popup: {
            QMenu* pPopup = pMenu != nullptr ? pMenu->addMenu(ToQString(entry.m_strText))
                                             : pMenuBar->addMenu(ToQString(entry.m_strText));
            AddEntries(entry.m_children, pPopup, pMenuBar, pOwner, isHandled, onCommand, actions);
            break;
        }
        case CMenuEntry::Separator:
            if (pMenu != nullptr)
                pMenu->addSeparator();
            break;
        case CMenuEntry::Command: {
            auto* pAction = new QAction(ToQString(entry.m_strText), pOwner);
            pAction->setData(entry.m_nId);
            if (!entry.m_strShortcut.empty())
                pAction->setShortcut(QKeySequence(QString::fromStdString(entry.m_strShortcut),
                                                  QKeySequence::PortableText));
            if (!entry.m_strTip.empty())
                pAction->setStatusTip(ToQString(entry.m_strTip));
            pAction->setCheckable(entry.m_bCheckable);
            if (entry.m_bRadio) {
                if (pRadioGroup == nullptr)
                    pRadioGroup = new QActionGroup(pOwner);
                pRadioGroup->addAction(pAction);
            }
            pAction->setEnabled(isHandled(entry.m_nId));
            const int nId = entry.m_nId;
            QObject::connect(pAction, &QAction::triggered, pAction, [pAction, nId, onCommand] {
                // Only the command's handler changes the marks, so what Qt
                // toggled on the way is undone first.
                RestoreProgramState(pAction);
                onCommand(nId);
            });
            if (pMenu != nullptr)
                pMenu->addAction(pAction);
            else
                pMenuBar->addAction(pAction);
            // The first item of an id counts, as a lookup by command finds it.
            actions.emplace(nId, pAction);
            break;
        }
        }
    }
}
