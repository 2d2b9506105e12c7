#include "panel/brightness_dialog.h"

#include "chain/module_commands.h"
#include "panel/menu_parts.h"
#include "panel/module_sends.h"
#include "panel/form_commands.h"
#include "panel/panel_context.h"
#include "panel/status_line.h"
#include "panel/terminal.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace panel {

BrightnessDialog::BrightnessDialog(const PanelContext& context) : QDialog(&context.window), context_(context)
{
    setObjectName(QStringLiteral("brightnessDialog"));
    setWindowTitle(QStringLiteral("JAS"));

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("level"));
    slider_->setRange(0, 15);
    slider_->setPageStep(4);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);
    number_ = new QSpinBox(this);
    number_->setObjectName(QStringLiteral("levelNumber"));
    number_->setRange(0, 15);
    connect(slider_, &QSlider::valueChanged, number_, &QSpinBox::setValue);
    connect(number_, &QSpinBox::valueChanged, slider_, &QSlider::setValue);
    setLevel(8);

    every_ = new QRadioButton(QStringLiteral("VŠECHNY IO (POČET IO)"), this);
    every_->setObjectName(QStringLiteral("everyModule"));
    one_ = new QRadioButton(this);
    one_->setObjectName(QStringLiteral("oneModule"));
    every_->setChecked(true);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send_button = buttons->addButton(QStringLiteral("NASTAVIT"), QDialogButtonBox::ApplyRole);
    send_button->setObjectName(QStringLiteral("send"));
    send_button->setDefault(true);
    QPushButton* close_button = buttons->addButton(QStringLiteral("ZAVŘÍT"), QDialogButtonBox::RejectRole);
    close_button->setObjectName(QStringLiteral("close"));
    connect(send_button, &QPushButton::clicked, this, &BrightnessDialog::send);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* scale = new QGridLayout;
    scale->addWidget(new QLabel(QStringLiteral("Nejslabší"), this), 1, 0, Qt::AlignLeft);
    scale->addWidget(new QLabel(QStringLiteral("nejjasnější"), this), 1, 1, Qt::AlignRight);
    scale->addWidget(slider_, 0, 0, 1, 2);
    scale->addWidget(number_, 0, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Jas LED (registr Intensity 0x0A), 0 až 15:"), this));
    layout->addLayout(scale);
    layout->addSpacing(6);
    layout->addWidget(every_);
    layout->addWidget(one_);
    layout->addWidget(message_);
    layout->addWidget(buttons);
}

int BrightnessDialog::level() const { return number_->value(); }

void BrightnessDialog::setLevel(int level) { number_->setValue(level); }

bool BrightnessDialog::toEveryModule() const { return every_->isChecked(); }

void BrightnessDialog::setToEveryModule(bool every) { (every ? every_ : one_)->setChecked(true); }

QString BrightnessDialog::message() const { return message_->text(); }

// The module named is the one ZÁPIS DO IO Č. holds when the dialog is shown.
void BrightnessDialog::showEvent(QShowEvent* event)
{
    one_->setText(QStringLiteral("JEN IO Č. %1 (ZÁPIS DO IO Č.)").arg(context_.form_commands.shown_target()));
    QDialog::showEvent(event);
}

void BrightnessDialog::send()
{
    std::vector<chain::Word> words{chain::intensity_word(static_cast<unsigned>(level()))};
    const QString what = QStringLiteral("JAS %1").arg(level());
    const auto refused = toEveryModule() ? send_to_every_module(context_, std::move(words), what)
                                         : send_to_target(context_, std::move(words), what);
    message_->setText(refused.value_or(QString()));
}

}  // namespace panel

void attach_brightness_dialog(Terminal& terminal)
{
    add_dialog_item<panel::BrightnessDialog>(terminal, QStringLiteral("JAS…"), QStringLiteral("brightness"));
}

panel::BrightnessDialog* attached_brightness_dialog(const Terminal& terminal)
{
    return attached_part<panel::BrightnessDialog>(terminal);
}

panel::BrightnessDialog& show_brightness_dialog(Terminal& terminal)
{
    return show_attached_dialog<panel::BrightnessDialog>(terminal);
}
