#include "ui/MenuItemLink.h"

#include <QAction>

namespace {

void copyLook(const QAction* action, QAction* item)
{
    // The menu shows what follows a tab as the item's key. The key itself belongs to the action alone: as a
    // shortcut of the item too, it would be taken twice whenever the menu bar has the focus (after Alt), and
    // two owners of one key make Qt run neither.
    const QKeySequence key = action->shortcut();
    item->setText(key.isEmpty() ? action->text()
                                : action->text() + u'\t' + key.toString(QKeySequence::NativeText));
    item->setIcon(action->icon());
    item->setEnabled(action->isEnabled());
    item->setProperty("hint", action->property("hint"));
}

}  // namespace

QAction* linkedMenuItem(QAction* action, const char* itemName, QObject* parent)
{
    auto* item = new QAction(parent);
    item->setObjectName(QString::fromLatin1(itemName));
    copyLook(action, item);
    QObject::connect(action, &QAction::changed, item, [action, item] { copyLook(action, item); });
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}
