#pragma once
// The one window: port control, hand-entered words, display commands for the whole
// chain and the 8 × 8 pattern grid with its column codes, on a form of fixed layout.
// What goes beyond the form lives in the menu bar above it: the menus, the "PŘERUŠIT"
// entry (Esc) that stops the running command, and at its right end the progress of a
// long command. Commands run on the runner's thread; the window keeps answering.
#include "panel/command_runner.h"
#include "panel/module_choice.h"

#include <QMainWindow>

#include <array>
#include <cstddef>
#include <cstdint>

class QAction;
class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace port {
class Port;
}
namespace timing {
class Clock;
}
namespace toolkit {
class MultiLineBox;
}

class Terminal : public QMainWindow {
    Q_OBJECT
public:
    // The window drives `port`, timed by `clock`; both outlive it.
    Terminal(port::Port& port, timing::Clock& clock, QWidget* parent = nullptr);

    port::Port& port() const { return port_; }
    timing::Clock& clock() const { return clock_; }
    panel::CommandRunner& commands() { return commands_; }

    // The form: every control of the window, at its place, below the menu bar.
    QWidget& form() const { return *form_; }
    // The menu of that title in the menu bar, made at its end when there is none yet.
    QMenu* menu(const QString& title);
    // The status line: the port setting as it stands, then " : " and the verdict. The
    // verdict stays in sight whatever the setting's length (the setting is shortened in
    // its middle), the whole text is the tool tip, and control and direction characters
    // typed into the setting are shown, not obeyed. The one writer of the status line.
    // A verdict shown here gives way to the port's state (open, closed, failed) when the
    // next command is started; an empty one clears the line.
    void show_verdict(const QString& verdict);
    // The progress of a long command, at the right end of the menu bar; hidden when none.
    QLabel& progress_label() const { return *progress_; }

    // The panel's numbers, 0 until the operator types into their boxes.
    double ic_count() const { return ic_count_; }
    double target_ic() const { return target_ic_; }
    double data_value() const { return data_value_; }
    const std::array<int, 8>& column_code() const { return column_code_; }
    // The grid's check box in column 1..8 (left to right) and row 1..8 (top to bottom).
    QCheckBox* grid_box(int column, int row) const;
    // A command sent from beyond the form pushes the bytes typed by hand out of the
    // chain: the confirm then asks for them again, as after the form's own commands.
    void forget_hand_entry() { hand_entry_.forget(); }
    // Starts a command on the runner, as every command of the form, its menus and its
    // dialogs starts: a passing message on the status line gives way to the port's
    // state first. `done` as CommandRunner::run has it.
    void run(panel::CommandRunner::Command command, panel::CommandRunner::Done done = {});

public slots:
    // Esc and "PŘERUŠIT": the running command stops at its next word boundary, those
    // queued behind it are dropped, and the status line says so once the lines rest.
    void stop_commands();

    void Command8_Click();  // open the port
    void Command9_Click();  // close the port
    void Command1_Click();  // change the port: closes it for Text1 to be edited
    void Command3_Click();  // end the program

    void Text4_Change();
    void Text13_Change();
    void Text3_Change();
    void Command4_Click();  // confirm: the hand-entered word to module target_ic

    void Command5_Click();   // display on
    void Command6_Click();   // display off
    void Command10_Click();  // Code B decoding
    void Command11_Click();  // no decoding (matrix)
    void Command12_Click();  // scan all eight digits
    void Command7_Click();   // blank all digits
    void Check65_Click();    // display test on or off

    void Timer1_Timer();    // column codes of the grid
    void Command2_Click();  // clear the grid

signals:
    void portOpened();
    void portClosed();   // also just before an open replaces a port still open
    void linesDriven();  // a command that may have changed the lines has ended
    void ticked();
    void unloaded();  // the window was closed or the program quit

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void place_form();
    void build_port_controls();
    void build_entry_controls();
    void build_command_controls();
    void build_grid_controls();
    void connect_handlers();

    void build_menu_bar();
    void clear_lines();
    void close_port();
    void settle_commands();
    void show_port_verdict(const QString& verdict);
    bool counted(std::uint64_t passes);
    void broadcast(std::uint8_t register_address, std::uint8_t value);
    void command_ended(panel::Outcome outcome);
    void commands_halted(std::size_t dropped);
    void show_progress();

    port::Port& port_;
    timing::Clock& clock_;
    panel::CommandRunner commands_;
    QWidget* form_ = nullptr;
    QAction* stop_action_ = nullptr;
    QLabel* progress_ = nullptr;
    QTimer* progress_timer_ = nullptr;
    // The last word on the port (open, closed, failed; empty before the first open),
    // which the status line returns to when a command is started after another message.
    QString port_verdict_;
    bool passing_message_ = false;

    double ic_count_ = 0;
    double target_ic_ = 0;
    double data_value_ = 0;
    std::array<int, 8> column_code_{};
    panel::HandEntry hand_entry_;

    QLabel* Label6 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command3 = nullptr;

    toolkit::MultiLineBox* Text3 = nullptr;
    QLineEdit* Text13 = nullptr;
    QLineEdit* Text4 = nullptr;
    QPushButton* Command4 = nullptr;

    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* Command12 = nullptr;
    QPushButton* Command7 = nullptr;
    QCheckBox* Check65 = nullptr;

    std::array<QCheckBox*, 64> grid_{};         // Check1 .. Check64, column by column
    std::array<QLineEdit*, 8> code_boxes_{};    // Text5 .. Text12
    QPushButton* Command2 = nullptr;
    QTimer* Timer1 = nullptr;
};
