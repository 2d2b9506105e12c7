#pragma once
// The form's commands: the bytes typed by hand into ODESLÁNÍ <ENTER> and their confirm
// to the module of ZÁPIS DO IO Č., and the buttons that send one word to every module
// of POČET IO. The two boxes' numbers are turned into counts here, as they are typed.
#include "panel/module_choice.h"
#include "panel/sent_verdict.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace chain {
class Link;
}
namespace toolkit {
class MultiLineBox;
}

namespace panel {

class CommandRunner;
class Form;
class StatusLine;

class FormCommands : public QObject {
    Q_OBJECT
public:
    // Works the form's controls; sends on `commands` and tells on `status`, which
    // outlive it.
    FormCommands(const Form& form, CommandRunner& commands, StatusLine& status, QObject* parent);

    const ModuleNumbers& numbers() const { return numbers_; }
    // The two boxes' numbers as read, for captions that repeat them ("…" for none).
    const QString& shown_count() const { return shown_count_; }
    const QString& shown_target() const { return shown_target_; }
    // Writes a module count into POČET IO, as the operator would type it.
    void set_module_count(std::uint64_t modules);
    // The byte Enter shifted last.
    std::uint8_t data_value() const { return data_value_; }
    // A command sent from beyond the form pushes the bytes typed by hand out of the
    // chain: the confirm then asks for them again, as after the form's own commands.
    void forget_hand_entry() { hand_entry_.forget(); }

public slots:
    void Text4_Change();
    void Text13_Change();
    void Text3_Change();
    void Command4_Click();  // confirm: the hand-entered word to the module named

    void Command5_Click();   // display on
    void Command6_Click();   // display off
    void Command10_Click();  // Code B decoding
    void Command11_Click();  // no decoding (matrix)
    void Command12_Click();  // scan all eight digits
    void Command7_Click();   // blank all digits
    void Check65_Click();    // display test on or off

private:
    void read_numbers();
    bool counted();
    void broadcast(std::uint8_t register_address, std::uint8_t value, const char* what);

    // False when the command was refused (no port open).
    bool run(std::function<void(chain::Link&)> command, SendNote note);

    CommandRunner& commands_;
    StatusLine& status_;
    toolkit::MultiLineBox& byte_entry_;
    QLineEdit& target_box_;
    QLineEdit& count_box_;
    QCheckBox& display_test_;

    ModuleNumbers numbers_;
    QString shown_count_;
    QString shown_target_;
    std::uint8_t data_value_ = 0;
    HandEntry hand_entry_;
};

}  // namespace panel
