#include "panel/text_dialog.h"

#include "chain/code_b_text.h"
#include "chain/module_commands.h"
#include "panel/menu_parts.h"
#include "panel/module_sends.h"
#include "panel/form_commands.h"
#include "panel/panel_context.h"
#include "panel/status_line.h"
#include "panel/terminal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace panel {

TextDialog::TextDialog(const PanelContext& context) : QDialog(&context.window), context_(context)
{
    setObjectName(QStringLiteral("textDialog"));
    setWindowTitle(QStringLiteral("TEXT NA SEDMISEGMENTOVÝ MODUL"));

    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("text"));
    QFont large = text_->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    text_->setFont(large);
    text_->setPlaceholderText(QStringLiteral("např. HELP 12.5"));
    connect(text_, &QLineEdit::textChanged, this, &TextDialog::textEdited);

    code_b_ = new QCheckBox(QStringLiteral("ZAPNOUT DEKÓDOVÁNÍ CODE B NA TOMTO IO"), this);
    code_b_->setObjectName(QStringLiteral("setCodeB"));
    code_b_->setChecked(true);

    target_ = new QLabel(this);
    target_->setObjectName(QStringLiteral("target"));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send_button = buttons->addButton(QStringLiteral("ODESLAT"), QDialogButtonBox::ApplyRole);
    send_button->setObjectName(QStringLiteral("send"));
    send_button->setDefault(true);
    QPushButton* close_button = buttons->addButton(QStringLiteral("ZAVŘÍT"), QDialogButtonBox::RejectRole);
    close_button->setObjectName(QStringLiteral("close"));
    connect(send_button, &QPushButton::clicked, this, &TextDialog::send);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* help = new QLabel(QStringLiteral("Nejvýš 8 znaků: číslice 0–9, -, E, H, L, P a mezera; tečka rozsvítí\n"
                                           "desetinnou tečku znaku před ní. První znak je na levé číslici modulu."),
                            this);
    layout->addWidget(help);
    layout->addWidget(text_);
    layout->addWidget(target_);
    layout->addWidget(code_b_);
    layout->addWidget(message_);
    layout->addWidget(buttons);
}

QString TextDialog::text() const { return text_->text(); }

void TextDialog::setText(const QString& text) { text_->setText(text); }

bool TextDialog::setsCodeB() const { return code_b_->isChecked(); }

void TextDialog::setSetsCodeB(bool on) { code_b_->setChecked(on); }

QString TextDialog::message() const { return message_->text(); }

void TextDialog::showEvent(QShowEvent* event)
{
    target_->setText(QStringLiteral("Do IO č. %1 (ZÁPIS DO IO Č.) z %2 (POČET IO)")
                         .arg(context_.form_commands.shown_target(), context_.form_commands.shown_count()));
    QDialog::showEvent(event);
}

// What Code B cannot show is said while the text is typed.
void TextDialog::textEdited()
{
    message_->setText(QString::fromStdString(chain::describe_refusal(chain::code_b_text(text_->text().toStdString()))));
}

void TextDialog::refuse(const QString& why)
{
    message_->setText(why);
    context_.status.show(why);
}

void TextDialog::send()
{
    const chain::CodeBText text = chain::code_b_text(text_->text().toStdString());
    if (!text.fits())
        return refuse(QString::fromStdString(chain::describe_refusal(text)));
    message_->setText(send_to_target(context_, chain::text_words(text, setsCodeB()), QStringLiteral("TEXT")).value_or(QString()));
}

}  // namespace panel

void attach_text_dialog(Terminal& terminal)
{
    add_dialog_item<panel::TextDialog>(terminal, QStringLiteral("TEXT NA SEDMISEGMENTOVÝ MODUL…"),
                                       QStringLiteral("sevenSegmentText"));
}

panel::TextDialog* attached_text_dialog(const Terminal& terminal)
{
    return attached_part<panel::TextDialog>(terminal);
}

panel::TextDialog& show_text_dialog(Terminal& terminal)
{
    return show_attached_dialog<panel::TextDialog>(terminal);
}
