#pragma once
#include "platform/CResourceModule.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

// Turns a menu of the language module into the window's menu bar: one
// QAction per command, carrying its command id, its shortcut, its status
// bar tip and, for the commands that hold live state, a check mark. Radio
// items next to each other form one exclusive group, shown as radio items.
// A command nobody handles yet stays in the menu, disabled, so the menu
// never offers something that does nothing.
//
// The check marks are the program's state: only SetChecked changes them. A
// user's choice reaches the command's handler with the marks as they were,
// whatever Qt toggled on the way.
class CMenuBuilder {
  public:
    // Called with the command id whenever a command is chosen, from the menu
    // or by its shortcut.
    using CommandHandler = std::function<void(int)>;

    // Fills pMenuBar from the entries; pOwner parents the actions. Returns
    // the actions by command id.
    static std::map<int, QAction*> Build(const std::vector<CMenuEntry>& entries, QMenuBar* pMenuBar,
                                         QObject* pOwner, const std::function<bool(int)>& isHandled,
                                         const CommandHandler& onCommand);

    // Sets the check mark of a command as the program's state.
    static void SetChecked(QAction* pAction, bool bChecked);

  private:
    static void AddEntries(const std::vector<CMenuEntry>& entries, QMenu* pMenu, QMenuBar* pMenuBar,
                           QObject* pOwner, const std::function<bool(int)>& isHandled,
                           const CommandHandler& onCommand, std::map<int, QAction*>& actions);
};
