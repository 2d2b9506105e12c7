#pragma once
// What the panel's dialogs share: the line in red that says why something was refused,
// the row of the dialog's own action (the default button) and ZAVŘÍT, and controls made
// with their names.
#include <QString>
#include <QWidget>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace panel {

// A control with a caption, named for whoever looks for it.
template <class Control> Control* named(QWidget* parent, const char* name, const QString& text)
{
    auto* made = new Control(text, parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

// Named "message", wrapping, empty until something is refused.
QLabel* make_refusal_label(QDialog& dialog);

// `action` (object name `name`) as the default button, and ZAVŘÍT ("close"), which
// closes the dialog.
struct ActionButtons {
    QDialogButtonBox* box;
    QPushButton* action;  // for its clicked signal
};
ActionButtons make_action_buttons(QDialog& dialog, const QString& action, const QString& name);

}  // namespace panel
