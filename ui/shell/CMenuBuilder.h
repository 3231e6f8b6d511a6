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
// bar tip and, for the commands that hold live state, a check mark. A
// command nobody handles yet stays in the menu, disabled, so the menu never
// offers something that does nothing.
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

  private:
    static void AddEntries(const std::vector<CMenuEntry>& entries, QMenu* pMenu, QMenuBar* pMenuBar,
                           QObject* pOwner, const std::function<bool(int)>& isHandled,
                           const CommandHandler& onCommand, std::map<int, QAction*>& actions);
};
