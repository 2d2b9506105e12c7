#include "panel/hookup_editor.h"

#include "panel/dialog_parts.h"
#include "panel/hookup_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace panel {
namespace {

QSpinBox* microseconds(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, static_cast<int>(chip::longest_timing_us));
    box->setSingleStep(50);
    box->setSuffix(QStringLiteral(" µs"));
    return box;
}

}  // namespace

HookupEditor::HookupEditor(QWidget* parent) : QWidget(parent)
{
    auto* levels = new QGroupBox(QStringLiteral("ÚROVNĚ LINEK"), this);
    rs232_ = named<QRadioButton>(levels, "levelsRs232", QStringLiteral("RS-232: port počítače nebo adaptér s konektorem DB9"));
    ttl_ = named<QRadioButton>(levels, "levelsTtl", QStringLiteral("TTL: modul USB-UART (FT232R, CP2102, CH340…), 3,3 nebo 5 V"));
    invert_din_ = new QCheckBox(QStringLiteral("obrácený DIN (neobvyklý převodník úrovní na DIN)"), levels);
    invert_din_->setObjectName(QStringLiteral("invertDin"));
    invert_input_ = new QCheckBox(QStringLiteral("obrácený vstup (neobvyklý převodník úrovní na DOUT)"), levels);
    invert_input_->setObjectName(QStringLiteral("invertInput"));
    auto* levels_layout = new QVBoxLayout(levels);
    for (QWidget* w : std::initializer_list<QWidget*>{rs232_, ttl_, invert_din_, invert_input_})
        levels_layout->addWidget(w);

    auto* wiring = new QGroupBox(QStringLiteral("ZAPOJENÍ"), this);
    standard_ = named<QRadioButton>(wiring, "wiringStandard", QStringLiteral("STANDARDNÍ: DTR = CLK, TXD v breaku = DIN, RTS = LOAD"));
    no_break_ = named<QRadioButton>(wiring, "wiringNoBreak",
                      QStringLiteral("ZAPOJENÍ BEZ BREAKU: DTR = CLK, RTS = DIN, znak 0x00 na TXD = LOAD "
                                     "(pro adaptéry, které neudrží break)"));
    input_ = new QComboBox(wiring);
    input_->setObjectName(QStringLiteral("doutInput"));
    for (chip::Input input : {chip::Input::cts, chip::Input::dsr, chip::Input::dcd, chip::Input::ri})
        input_->addItem(input_label(input), static_cast<int>(input));
    input_->setToolTip(QStringLiteral("Zařízení CDC-ACM hlásí CTS vždy zapnutý: DOUT pak patří na DSR, DCD nebo RI."));
    auto* wiring_layout = new QVBoxLayout(wiring);
    wiring_layout->addWidget(standard_);
    wiring_layout->addWidget(no_break_);
    auto* input_row = new QFormLayout;
    input_row->addRow(QStringLiteral("DOUT posledního modulu na vstupu:"), input_);
    wiring_layout->addLayout(input_row);

    timing_box_ = new QGroupBox(QStringLiteral("ČASOVÁNÍ"), this);
    original_ = named<QRadioButton>(timing_box_, "timingOriginal", QStringLiteral("jako originál (pulz 1 ms, mezera 10 ms)"));
    fastest_ = named<QRadioButton>(timing_box_, "timingFastest", QStringLiteral("co nejrychleji (jen doba volání linek)"));
    custom_ = named<QRadioButton>(timing_box_, "timingCustom", QStringLiteral("vlastní:"));
    pulse_ = microseconds(timing_box_, "pulseUs");
    gap_ = microseconds(timing_box_, "gapUs");
    auto* custom_row = new QHBoxLayout;
    custom_row->addWidget(custom_);
    custom_row->addWidget(new QLabel(QStringLiteral("pulz"), timing_box_));
    custom_row->addWidget(pulse_);
    custom_row->addWidget(new QLabel(QStringLiteral("mezera po bajtu"), timing_box_));
    custom_row->addWidget(gap_);
    custom_row->addStretch(1);
    auto* timing_layout = new QVBoxLayout(timing_box_);
    timing_layout->addWidget(original_);
    timing_layout->addWidget(fastest_);
    timing_layout->addLayout(custom_row);

    // Each pair of radio buttons is a group of its own within its box.
    for (auto [first, second] : {std::pair{rs232_, ttl_}, std::pair{standard_, no_break_}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(first);
        group->addButton(second);
    }
    auto* timings = new QButtonGroup(this);
    for (QRadioButton* button : {original_, fastest_, custom_})
        timings->addButton(button);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(levels);
    layout->addWidget(wiring);
    layout->addWidget(timing_box_);

    for (QRadioButton* button : {rs232_, ttl_, standard_, no_break_, original_, fastest_, custom_})
        connect(button, &QRadioButton::clicked, this, &HookupEditor::edited);
    for (QCheckBox* box : {invert_din_, invert_input_})
        connect(box, &QCheckBox::clicked, this, &HookupEditor::edited);
    connect(input_, &QComboBox::activated, this, &HookupEditor::edited);
    for (QSpinBox* box : {pulse_, gap_})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!signalsBlocked())
                emit edited();
        });
    connect(timings, &QButtonGroup::buttonToggled, this, &HookupEditor::timing_choice_changed);
    set_hookup({});
}

void HookupEditor::set_hookup(const chip::Hookup& hookup)
{
    const QSignalBlocker quiet(this);
    (hookup.levels.preset == chip::LevelPreset::ttl ? ttl_ : rs232_)->setChecked(true);
    invert_din_->setChecked(hookup.levels.invert_din);
    invert_input_->setChecked(hookup.levels.invert_input);
    (chip::kind_of(hookup.wiring) == chip::WiringKind::no_break ? no_break_ : standard_)->setChecked(true);
    input_->setCurrentIndex(std::max(0, input_->findData(static_cast<int>(hookup.wiring.dout))));
    pulse_->setValue(static_cast<int>(hookup.timing.pulse_us));
    gap_->setValue(static_cast<int>(hookup.timing.gap_us));
    if (hookup.timing == chip::original_timing)
        original_->setChecked(true);
    else if (hookup.timing == chip::fastest_timing)
        fastest_->setChecked(true);
    else
        custom_->setChecked(true);
    timing_choice_changed();
}

chip::Hookup HookupEditor::hookup() const
{
    chip::Hookup hookup;
    hookup.levels.preset = ttl_->isChecked() ? chip::LevelPreset::ttl : chip::LevelPreset::rs232;
    hookup.levels.invert_din = invert_din_->isChecked();
    hookup.levels.invert_input = invert_input_->isChecked();
    const auto input = static_cast<chip::Input>(input_->currentData().toInt());
    hookup.wiring = chip::wiring_of(no_break_->isChecked() ? chip::WiringKind::no_break : chip::WiringKind::standard, input);
    if (fastest_->isChecked())
        hookup.timing = chip::fastest_timing;
    else if (custom_->isChecked())
        hookup.timing = {static_cast<std::uint32_t>(pulse_->value()), static_cast<std::uint32_t>(gap_->value())};
    return hookup;
}

void HookupEditor::show_timing(bool shown) { timing_box_->setVisible(shown); }

// The lengths are typed only for a timing of one's own.
void HookupEditor::timing_choice_changed()
{
    pulse_->setEnabled(custom_->isChecked());
    gap_->setEnabled(custom_->isChecked());
}

}  // namespace panel
