#include "panel/arrangement_dialog.h"

#include "panel/dialog_parts.h"
#include "panel/display_arrangement.h"
#include "panel/form_commands.h"
#include "panel/menu_parts.h"
#include "panel/panel_context.h"
#include "panel/status_line.h"
#include "panel/terminal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace panel {

ArrangementDialog::ArrangementDialog(const PanelContext& context)
    : QDialog(&context.window), context_(context), display_(DisplayArrangement::of(context))
{
    setObjectName(QStringLiteral("arrangementDialog"));
    setWindowTitle(QStringLiteral("USPOŘÁDÁNÍ MODULŮ"));

    const int most = static_cast<int>(chain::Arrangement::max_modules);
    across_ = new QSpinBox(this);
    across_->setObjectName(QStringLiteral("across"));
    across_->setRange(1, most);
    rows_ = new QSpinBox(this);
    rows_->setObjectName(QStringLiteral("rows"));
    rows_->setRange(1, most);
    serpentine_ = new QCheckBox(QStringLiteral("řady hadovitě (každá další řada běží zpět, moduly otočené o 180°)"), this);
    serpentine_->setObjectName(QStringLiteral("serpentine"));
    corner_ = new QComboBox(this);
    corner_->setObjectName(QStringLiteral("corner"));
    corner_->addItem(QStringLiteral("vlevo nahoře"), static_cast<int>(chain::Corner::top_left));
    corner_->addItem(QStringLiteral("vpravo nahoře"), static_cast<int>(chain::Corner::top_right));
    corner_->addItem(QStringLiteral("vlevo dole"), static_cast<int>(chain::Corner::bottom_left));
    corner_->addItem(QStringLiteral("vpravo dole"), static_cast<int>(chain::Corner::bottom_right));
    // The same choices as NATOČENÍ MODULŮ, which this dialog sets.
    turn_ = new QComboBox(this);
    turn_->setObjectName(QStringLiteral("turn"));
    turn_->addItem(QStringLiteral("BEZ OTOČENÍ"), 0);
    turn_->addItem(QStringLiteral("OTOČIT O 90° DOPRAVA"), 1);
    turn_->addItem(QStringLiteral("OTOČIT O 180°"), 2);
    turn_->addItem(QStringLiteral("OTOČIT O 270° DOPRAVA (90° DOLEVA)"), 3);
    mirror_ = new QCheckBox(QStringLiteral("ZRCADLIT (VLEVO ↔ VPRAVO)"), this);
    mirror_->setObjectName(QStringLiteral("mirror"));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("count"));
    message_ = make_refusal_label(*this);

    const ActionButtons buttons = make_action_buttons(*this, QStringLiteral("POUŽÍT"), QStringLiteral("apply"));
    connect(buttons.action, &QPushButton::clicked, this, &ArrangementDialog::apply);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("MODULŮ V ŘADĚ (K):"), across_);
    form->addRow(QStringLiteral("ŘAD (R):"), rows_);
    form->addRow(QString(), serpentine_);
    form->addRow(QStringLiteral("IO 1 (nejblíž portu):"), corner_);
    form->addRow(QStringLiteral("NATOČENÍ MODULŮ:"), turn_);
    form->addRow(QString(), mirror_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Jak jsou moduly řetězce složené do jednoho displeje, při pohledu zpředu."),
                                 this));
    layout->addLayout(form);
    layout->addWidget(count_);
    layout->addWidget(message_);
    layout->addWidget(buttons.box);
}

chain::Arrangement ArrangementDialog::shown() const
{
    chain::Arrangement arrangement;
    arrangement.across = static_cast<unsigned>(across_->value());
    arrangement.rows = static_cast<unsigned>(rows_->value());
    arrangement.serpentine = serpentine_->isChecked();
    arrangement.first = static_cast<chain::Corner>(corner_->currentData().toInt());
    arrangement.orientation.quarter_turns = turn_->currentData().toUInt();
    arrangement.orientation.mirrored = mirror_->isChecked();
    return arrangement;
}

void ArrangementDialog::show_arrangement(const chain::Arrangement& arrangement)
{
    across_->setValue(static_cast<int>(arrangement.across));
    rows_->setValue(static_cast<int>(arrangement.rows));
    serpentine_->setChecked(arrangement.serpentine);
    corner_->setCurrentIndex(corner_->findData(static_cast<int>(arrangement.first)));
    turn_->setCurrentIndex(turn_->findData(arrangement.orientation.quarter_turns % 4));
    mirror_->setChecked(arrangement.orientation.mirrored);
}

QString ArrangementDialog::message() const { return message_->text(); }

// The arrangement in use, or a row of POČET IO, and the turn NATOČENÍ MODULŮ has now.
void ArrangementDialog::showEvent(QShowEvent* event)
{
    const auto display = display_.display();
    if (const auto chosen = display_.chosen())
        show_arrangement(*chosen);
    else if (const auto* row = std::get_if<chain::Arrangement>(&display))
        show_arrangement(*row);
    count_->setText(QStringLiteral("POČET IO: %1").arg(context_.form_commands.shown_count()));
    message_->clear();
    QDialog::showEvent(event);
}

bool ArrangementDialog::apply()
{
    const chain::Arrangement arrangement = shown();
    const auto& count = context_.form_commands.numbers().modules;
    QString why;
    if (const auto* refusal = std::get_if<Refusal>(&count))
        why = QString::fromStdString(refusal->text);
    else if (arrangement.modules() != std::get<std::uint64_t>(count))
        why = QStringLiteral("%1 × %2 = %3 IO, ale POČET IO je %4: uspořádání nepoužito")
                  .arg(arrangement.across)
                  .arg(arrangement.rows)
                  .arg(arrangement.modules())
                  .arg(std::get<std::uint64_t>(count));
    else if (arrangement.modules() > chain::Arrangement::max_modules)
        why = QStringLiteral("Displej nejvýš z %1 modulů").arg(chain::Arrangement::max_modules);
    message_->setText(why);
    if (!why.isEmpty()) {
        context_.status.show(why);
        return false;
    }
    display_.choose(arrangement);
    return true;
}

}  // namespace panel

panel::ArrangementDialog* attached_arrangement_dialog(const Terminal& terminal)
{
    return attached_part<panel::ArrangementDialog>(terminal);
}

panel::ArrangementDialog& show_arrangement_dialog(Terminal& terminal)
{
    return show_attached_dialog<panel::ArrangementDialog>(terminal);
}
