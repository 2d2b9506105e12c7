#include "panel/matrix_text_dialog.h"

#include "chain/write_frame.h"
#include "panel/dialog_parts.h"
#include "panel/display_arrangement.h"
#include "panel/frame_preview.h"
#include "panel/frame_sends.h"
#include "panel/menu_parts.h"
#include "panel/panel_context.h"
#include "panel/status_line.h"
#include "panel/terminal.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace panel {

MatrixTextDialog::MatrixTextDialog(const PanelContext& context)
    : QDialog(&context.window), context_(context), display_(DisplayArrangement::of(context))
{
    setObjectName(QStringLiteral("matrixTextDialog"));
    setWindowTitle(QStringLiteral("TEXT NA MATICI"));

    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("text"));
    text_->setPlaceholderText(QStringLiteral("např. Příliš žluťoučký kůň"));
    align_ = new QComboBox(this);
    align_->setObjectName(QStringLiteral("align"));
    align_->addItem(QStringLiteral("vlevo"), static_cast<int>(chain::Align::left));
    align_->addItem(QStringLiteral("na střed"), static_cast<int>(chain::Align::centre));
    align_->addItem(QStringLiteral("vpravo"), static_cast<int>(chain::Align::right));
    speed_ = new QDoubleSpinBox(this);
    speed_->setObjectName(QStringLiteral("speed"));
    speed_->setDecimals(2);
    speed_->setRange(0.01, 1000);
    speed_->setSingleStep(0.1);
    speed_->setValue(0.5);
    speed_->setSuffix(QStringLiteral(" sloupců/s"));

    once_ = new QRadioButton(QStringLiteral("jednou"), this);
    once_->setObjectName(QStringLiteral("once"));
    once_->setChecked(true);
    times_ = new QRadioButton(QStringLiteral("kolikrát:"), this);
    times_->setObjectName(QStringLiteral("times"));
    count_ = new QSpinBox(this);
    count_->setObjectName(QStringLiteral("count"));
    count_->setRange(1, 1000000);
    count_->setValue(3);
    forever_ = new QRadioButton(QStringLiteral("dokud nepřerušíte (PŘERUŠIT, Esc)"), this);
    forever_->setObjectName(QStringLiteral("untilStopped"));
    auto* repeats = new QButtonGroup(this);
    for (QRadioButton* button : {once_, times_, forever_})
        repeats->addButton(button);
    auto* repeat_row = new QHBoxLayout;
    repeat_row->addWidget(once_);
    repeat_row->addWidget(times_);
    repeat_row->addWidget(count_);
    repeat_row->addWidget(forever_);
    repeat_row->addStretch();
    end_on_last_ = new QCheckBox(QStringLiteral("skončit na posledním snímku (jinak zhasnutý displej)"), this);
    end_on_last_->setObjectName(QStringLiteral("endOnLastFrame"));

    arrangement_ = new QLabel(this);
    arrangement_->setObjectName(QStringLiteral("arrangement"));
    step_ = new QLabel(this);
    step_->setObjectName(QStringLiteral("step"));
    step_->setWordWrap(true);
    message_ = make_refusal_label(*this);
    preview_ = new FramePreview(this);

    const ActionButtons buttons = make_action_buttons(*this, QStringLiteral("ODESLAT"), QStringLiteral("send"));
    connect(buttons.action, &QPushButton::clicked, this, &MatrixTextDialog::send);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("TEXT:"), text_);
    form->addRow(QStringLiteral("UMÍSTĚNÍ:"), align_);
    form->addRow(QStringLiteral("POSUV (delší text):"), speed_);
    form->addRow(QStringLiteral("OPAKOVÁNÍ:"), repeat_row);
    form->addRow(QString(), end_on_last_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(arrangement_);
    layout->addWidget(preview_, 1);
    layout->addWidget(step_);
    layout->addWidget(message_);
    layout->addWidget(buttons.box);

    connect(text_, &QLineEdit::textChanged, this, &MatrixTextDialog::refresh);
    connect(align_, &QComboBox::currentIndexChanged, this, &MatrixTextDialog::refresh);
    connect(speed_, &QDoubleSpinBox::valueChanged, this, &MatrixTextDialog::refresh);
    connect(&display_, &DisplayArrangement::changed, this, &MatrixTextDialog::refresh);
    refresh();
}

void MatrixTextDialog::setText(const QString& text) { text_->setText(text); }

void MatrixTextDialog::setAlign(chain::Align align) { align_->setCurrentIndex(align_->findData(static_cast<int>(align))); }

void MatrixTextDialog::setSpeed(double columns_per_second) { speed_->setValue(columns_per_second); }

void MatrixTextDialog::setRepeat(Repeat repeat, int times)
{
    once_->setChecked(repeat == Repeat::once);
    times_->setChecked(repeat == Repeat::times);
    forever_->setChecked(repeat == Repeat::until_stopped);
    count_->setValue(times);
}

void MatrixTextDialog::setEndOnLastFrame(bool on) { end_on_last_->setChecked(on); }

QString MatrixTextDialog::message() const { return message_->text(); }

QString MatrixTextDialog::stepText() const { return step_->text(); }

void MatrixTextDialog::showEvent(QShowEvent* event)
{
    refresh();  // POČET IO may have changed since
    QDialog::showEvent(event);
}

std::optional<std::uint64_t> MatrixTextDialog::passes() const
{
    if (forever_->isChecked())
        return std::nullopt;
    return times_->isChecked() ? static_cast<std::uint64_t>(count_->value()) : 1;
}

// The preview, the arrangement, the step's time and what the font lacks, as typed.
void MatrixTextDialog::refresh()
{
    const auto display = display_.display();
    if (const QString* why = std::get_if<QString>(&display)) {
        arrangement_->setText(QStringLiteral("Displej: –"));
        step_->clear();
        preview_->setFrame({});
        message_->setText(*why);
        return;
    }
    const chain::Arrangement& arrangement = std::get<chain::Arrangement>(display);
    arrangement_->setText(QStringLiteral("Displej %1 × %2 LED: %3")
                              .arg(arrangement.width())
                              .arg(arrangement.height())
                              .arg(describe(arrangement)));
    const chain::MatrixText text = chain::render_text(text_->text().toStdString());
    const auto align = static_cast<chain::Align>(align_->currentData().toInt());
    preview_->setFrame(chain::placed(text.columns, arrangement.width(), arrangement.height(), align));
    // One step of a scroll may change every digit register; a text that fits is one frame.
    const chain::FramePlan whole = chain::plan_frame(arrangement, preview_->frame(), chain::SentFrame{});
    const chip::PulseTiming timing = context_.commands.hookup().timing;
    step_->setText(QStringLiteral("Jeden krok posuvu na %1 modulech trvá nejvýš %2 ms (nejvýš %3 sloupců/s); "
                                  "tento obraz celý %4 slov, %5 ms.")
                       .arg(arrangement.modules())
                       .arg(chain::slowest_frame_ms(arrangement.modules(), timing), 0, 'f', 0)
                       .arg(std::floor(fastest_scroll(arrangement, timing) * 100) / 100, 0, 'f', 2)
                       .arg(whole.words())
                       .arg(whole.nominal_ms(timing), 0, 'f', 0));
    QString said = QString::fromStdString(text.refusal);
    if (said.isEmpty() && text.columns.size() > arrangement.width())
        said = scroll_refusal(arrangement, timing, speed_->value()).value_or(QString());
    message_->setText(said);
}

void MatrixTextDialog::refuse(const QString& why)
{
    message_->setText(why);
    context_.status.show(why);
}

void MatrixTextDialog::send()
{
    const auto display = display_.display();
    if (const QString* why = std::get_if<QString>(&display))
        return refuse(*why);
    const chain::Arrangement& arrangement = std::get<chain::Arrangement>(display);
    const chain::MatrixText text = chain::render_text(text_->text().toStdString());
    if (!text.ok())
        return refuse(QString::fromStdString(text.refusal));
    message_->clear();
    if (text.columns.size() <= arrangement.width()) {
        const auto align = static_cast<chain::Align>(align_->currentData().toInt());
        return send_frame(context_, display_, arrangement,
                          chain::placed(text.columns, arrangement.width(), arrangement.height(), align));
    }
    if (const auto why = scroll_refusal(arrangement, context_.commands.hookup().timing, speed_->value()))
        return refuse(*why);
    chain::Scroll scroll;
    scroll.columns = text.columns;
    scroll.width = arrangement.width();
    scroll.height = arrangement.height();
    scroll.end_on_last_frame = end_on_last_->isChecked();
    scroll.passes = passes();
    send_scroll(context_, display_, arrangement, std::move(scroll), speed_->value());
}

}  // namespace panel

panel::MatrixTextDialog* attached_matrix_text_dialog(const Terminal& terminal)
{
    return attached_part<panel::MatrixTextDialog>(terminal);
}

panel::MatrixTextDialog& show_matrix_text_dialog(Terminal& terminal)
{
    return show_attached_dialog<panel::MatrixTextDialog>(terminal);
}
