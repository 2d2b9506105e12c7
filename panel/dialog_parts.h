#pragma once
// What the panel's dialogs share: the line in red that says why something was refused,
// and the row of the dialog's own action (the default button) and ZAVŘÍT.
#include <QString>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace panel {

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
