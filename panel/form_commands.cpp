#include "panel/form_commands.h"

#include "chain/commands.h"
#include "chain/module_commands.h"
#include "chip/registers.h"
#include "panel/byte_entry.h"
#include "panel/form_table.h"
#include "panel/panel_context.h"
#include "panel/status_line.h"
#include "panel/toolkit.h"
#include "panel/typed_numbers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace panel {
namespace {

QString shown(double typed) { return typed != 0 ? QString::number(typed) : QStringLiteral("…"); }

}  // namespace

FormCommands::FormCommands(const Form& form, CommandRunner& commands, StatusLine& status, QObject* parent)
    : QObject(parent),
      commands_(commands),
      status_(status),
      byte_entry_(form.byte_entry()),
      target_box_(form.target_module()),
      count_box_(form.module_count()),
      display_test_(form.display_test())
{
    read_numbers();
    // textChanged, not textEdited: the program's own writes count as changes too.
    connect(&count_box_, &QLineEdit::textChanged, this, &FormCommands::Text4_Change);
    connect(&target_box_, &QLineEdit::textChanged, this, &FormCommands::Text13_Change);
    connect(&byte_entry_, &toolkit::MultiLineBox::changed, this, &FormCommands::Text3_Change);
    connect(&form.confirm(), &QPushButton::clicked, this, &FormCommands::Command4_Click);

    connect(&form.display_on(), &QPushButton::clicked, this, &FormCommands::Command5_Click);
    connect(&form.display_off(), &QPushButton::clicked, this, &FormCommands::Command6_Click);
    connect(&form.code_b(), &QPushButton::clicked, this, &FormCommands::Command10_Click);
    connect(&form.no_decoding(), &QPushButton::clicked, this, &FormCommands::Command11_Click);
    connect(&form.scan_all_digits(), &QPushButton::clicked, this, &FormCommands::Command12_Click);
    connect(&form.blank_digits(), &QPushButton::clicked, this, &FormCommands::Command7_Click);
    // toggled, not clicked: a value written by the program is a Click as well.
    connect(&display_test_, &QCheckBox::toggled, this, &FormCommands::Check65_Click);
}

// The one place the two boxes' numbers are read: from here on they are counts.
void FormCommands::read_numbers()
{
    const double count = toolkit::number_in(count_box_.text());
    const double target = toolkit::number_in(target_box_.text());
    numbers_ = ModuleNumbers::read(count, target);
    shown_count_ = shown(count);
    shown_target_ = shown(target);
}

bool FormCommands::run(std::function<void(chain::Link&)> command, SendNote note)
{
    return start_command(status_, commands_, std::move(command), {}, std::move(note));
}

void FormCommands::set_module_count(std::uint64_t modules) { count_box_.setText(QString::number(modules)); }

void FormCommands::Text4_Change() { read_numbers(); }

void FormCommands::Text13_Change() { read_numbers(); }

void FormCommands::Text3_Change()
{
    // Only the end of the text counts, so only the end is read: typing stays cheap
    // whatever the box holds.
    const auto number = byte_entry_number(byte_entry_.tail(byte_entry_window).toStdU16String());
    if (!number)
        return;
    const std::uint8_t byte = byte_of(*number);
    data_value_ = byte;
    // Counted even when refused for want of a port: the confirm sends the word whole.
    hand_entry_.shifted(byte);
    run([byte](chain::Link& link) { chain::shift_then_rest(link, byte); },
        {QStringLiteral("BAJT %1").arg(byte), QStringLiteral("do řetězce")});
}

// The word typed by hand goes to the module named and to no other: it is sent again
// whole, behind No-Op words for the modules past it and followed by No-Op words for
// those before it, so no module latches what earlier traffic left in its shift register.
// A count or target that names no module sends nothing and says which box is wrong.
void FormCommands::Command4_Click()
{
    const auto choice = numbers_.choice();
    if (const auto* refused = std::get_if<Refusal>(&choice)) {
        status_.show(QString::fromStdString(refused->text));
        return;
    }
    const auto word = hand_entry_.word();
    if (!word) {
        status_.show(QString::fromUtf8(no_word_text));
        return;
    }
    const ModuleChoice named = std::get<ModuleChoice>(choice);
    byte_entry_.setText(QString());
    hand_entry_.forget();
    const chain::Word sent{(*word)[0], (*word)[1]};
    run([named, sent](chain::Link& link) { chain::write_module(link, named.module, named.modules, sent); },
        {QStringLiteral("REGISTR %1 = %2").arg(sent.address).arg(sent.data), to_module(named.module)});
}

// A command that would send nothing for want of a module count says so ("not sent:
// module count"), naming the box.
bool FormCommands::counted()
{
    if (numbers_.passes > 0)
        return true;
    status_.show(QStringLiteral("NEODESLÁNO: POČET IO"));
    return false;
}

void FormCommands::broadcast(std::uint8_t register_address, std::uint8_t value, const char* what)
{
    if (!counted())
        return;
    hand_entry_.forget();  // these words push the hand-entered bytes out of the chain
    run([register_address, value, passes = numbers_.passes](
            chain::Link& link) { chain::broadcast(link, register_address, value, passes); },
        {QString::fromUtf8(what), to_every_module(numbers_.passes)});
}

void FormCommands::Command5_Click() { broadcast(chip::reg::shutdown, 1, "DISPLEJ ZAP"); }

void FormCommands::Command6_Click() { broadcast(chip::reg::shutdown, 0, "DISPLEJ VYP"); }

void FormCommands::Command10_Click() { broadcast(chip::reg::decode_mode, 0xFF, "DISP.ZNAK"); }

void FormCommands::Command11_Click() { broadcast(chip::reg::decode_mode, 0, "DISP.MATICE"); }

void FormCommands::Command12_Click() { broadcast(chip::reg::scan_limit, 7, "POČET SLOUPCŮ"); }

void FormCommands::Command7_Click()
{
    if (!counted())
        return;
    hand_entry_.forget();
    run([passes = numbers_.passes](chain::Link& link) { chain::clear_digits(link, passes); },
        {QStringLiteral("VYPNOUT LED"), to_every_module(numbers_.passes)});
}

void FormCommands::Check65_Click()
{
    const bool on = toolkit::value_of(display_test_) == 1;
    broadcast(chip::reg::display_test, on ? 1 : 0, on ? "TEST DISPLEJE ZAP" : "TEST DISPLEJE VYP");
}

}  // namespace panel
