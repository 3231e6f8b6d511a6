#include "ui/shell/CMenuBuilder.h"

#include "platform/Win1252.h"
#include "platform/Win1252Qt.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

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
    for (const CMenuEntry& entry : entries) {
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
            pAction->setEnabled(isHandled(entry.m_nId));
            const int nId = entry.m_nId;
            QObject::connect(pAction, &QAction::triggered, pAction,
                             [pAction, nId, onCommand](bool bChecked) {
                                 // The check marks are the program's state and
                                 // only the command's handler changes them, so
                                 // the toggle Qt made on the way is undone.
                                 if (pAction->isCheckable())
                                     pAction->setChecked(!bChecked);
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
