#pragma once
// What a menu adds to the window (a dialog, the pattern menu, the chain window's host):
// one of each, a direct child of the Terminal, made the first time it is asked for.
#include "panel/terminal.h"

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
        dialog = new Dialog(terminal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return *dialog;
}
