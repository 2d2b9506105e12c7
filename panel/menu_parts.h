#pragma once
// What a menu adds to the window (a dialog, the pattern menu, the chain window's host):
// one of each, a direct child of the Terminal, made from the window's context the first
// time it is asked for.
#include "panel/terminal.h"

#include <QAction>
#include <QMenu>

template <class Part>
Part* attached_part(const Terminal& terminal)
{
    return terminal.findChild<Part*>(QString(), Qt::FindDirectChildrenOnly);
}

// Makes the dialog if need be and shows it in front, as its menu item does.
template <class Dialog>
Dialog& show_attached_dialog(Terminal& terminal)
{
    Dialog* dialog = attached_part<Dialog>(terminal);
    if (!dialog)
        dialog = new Dialog(terminal.context());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return *dialog;
}

// Adds the item `title` (object name `name`) that shows the dialog to the menu NÁSTROJE,
// once: a second call finds the item already there.
template <class Dialog>
void add_dialog_item(Terminal& terminal, const QString& title, const QString& name)
{
    QMenu* tools = terminal.context().menu(QStringLiteral("NÁSTROJE"));
    for (const QAction* action : tools->actions())
        if (action->objectName() == name)
            return;
    QAction* action = tools->addAction(title);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, &terminal, [&terminal] { show_attached_dialog<Dialog>(terminal); });
}
