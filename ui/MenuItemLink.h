#pragma once

class QAction;
class QMenu;

// A menu item bound to an action: it shows the action's caption, picture and hint and runs the action when
// chosen. The action keeps the shortcut; the item shows it while the menu is open.
QAction* linkedMenuItem(QAction* action, const char* itemName, QMenu* menu);
