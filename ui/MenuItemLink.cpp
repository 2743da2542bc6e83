#include "ui/MenuItemLink.h"

#include <QAction>
#include <QMenu>

namespace {

void copyLook(const QAction* action, QAction* item)
{
    item->setText(action->text());
    item->setIcon(action->icon());
    item->setEnabled(action->isEnabled());
    item->setProperty("hint", action->property("hint"));
}

}  // namespace

QAction* linkedMenuItem(QAction* action, const char* itemName, QMenu* menu)
{
    auto* item = new QAction(menu);
    item->setObjectName(QString::fromLatin1(itemName));
    copyLook(action, item);
    QObject::connect(action, &QAction::changed, item, [action, item] { copyLook(action, item); });
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    // The key belongs to the action alone. Held by the item as well, it would be taken twice whenever the menu
    // bar has the focus (after Alt), and Qt runs neither of two owners of one key. The item holds it only to
    // show it while its menu is open, when the menu, not the menu bar, has the focus.
    QObject::connect(menu, &QMenu::aboutToShow, item, [action, item] { item->setShortcut(action->shortcut()); });
    QObject::connect(menu, &QMenu::aboutToHide, item, [item] { item->setShortcut({}); });
    return item;
}
