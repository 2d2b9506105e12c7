#include "panel/dialog_parts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace panel {

QLabel* make_refusal_label(QDialog& dialog)
{
    auto* label = new QLabel(&dialog);
    label->setObjectName(QStringLiteral("message"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #b00000"));
    return label;
}

ActionButtons make_action_buttons(QDialog& dialog, const QString& action, const QString& name)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* act = buttons->addButton(action, QDialogButtonBox::ApplyRole);
    act->setObjectName(name);
    act->setDefault(true);
    QPushButton* close = buttons->addButton(QStringLiteral("ZAVŘÍT"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return {buttons, act};
}

}  // namespace panel
