#include "panel/adapter_settings_dialog.h"

#include "panel/dialog_parts.h"
#include "panel/hookup_editor.h"
#include "panel/hookup_in_force.h"
#include "panel/hookup_text.h"
#include "panel/menu_parts.h"
#include "panel/panel_context.h"
#include "panel/status_line.h"
#include "panel/terminal.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace panel {

AdapterSettingsDialog::AdapterSettingsDialog(const PanelContext& context) : QDialog(&context.window), context_(context)
{
    setObjectName(QStringLiteral("adapterSettingsDialog"));
    setWindowTitle(QStringLiteral("NASTAVENÍ ADAPTÉRU"));

    port_ = new QLabel(this);
    port_->setObjectName(QStringLiteral("port"));
    port_->setWordWrap(true);
    editor_ = new HookupEditor(this);
    message_ = make_refusal_label(*this);
    const ActionButtons buttons = make_action_buttons(*this, QStringLiteral("ULOŽIT"), QStringLiteral("save"));
    connect(buttons.action, &QPushButton::clicked, this, &AdapterSettingsDialog::save);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(port_);
    layout->addWidget(editor_);
    layout->addWidget(message_);
    layout->addWidget(buttons.box);
}

void AdapterSettingsDialog::showEvent(QShowEvent* event)
{
    const QString name = QString::fromStdString(context_.hookup.port_name());
    port_->setText(QStringLiteral("Pro port %1. Pamatuje se pro tento port a platí i pro bodosvit-cli --port %1.").arg(name));
    editor_->set_hookup(context_.hookup.remembered());
    message_->clear();
    QDialog::showEvent(event);
}

void AdapterSettingsDialog::save()
{
    const chip::Hookup chosen = editor_->hookup();
    const QString name = QString::fromStdString(context_.hookup.port_name());
    if (const auto failed = context_.hookup.apply(chosen)) {
        message_->setText(QStringLiteral("NASTAVENÍ NEULOŽENO: %1").arg(QString::fromStdString(*failed)));
        return;
    }
    const QString summary = hookup_summary(chosen);
    context_.status.tell(QStringLiteral("NASTAVENÍ ADAPTÉRU PRO %1 ULOŽENO: %2")
                             .arg(name, summary.isEmpty() ? QStringLiteral("výchozí") : summary));
    accept();
}

}  // namespace panel

void attach_adapter_settings_dialog(Terminal& terminal)
{
    add_dialog_item<panel::AdapterSettingsDialog>(terminal, QStringLiteral("NASTAVENÍ ADAPTÉRU…"),
                                                  QStringLiteral("adapterSettingsAction"));
}

panel::AdapterSettingsDialog* attached_adapter_settings_dialog(const Terminal& terminal)
{
    return attached_part<panel::AdapterSettingsDialog>(terminal);
}
