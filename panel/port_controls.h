#pragma once
// The port's controls: OTEVŘÍT COM opens the port the setting names, ZAVŘÍT COM closes
// it, ZMĚNA COM closes it for the setting to be edited, UKONČENÍ PROGRAMU ends the
// program; the status line says what became of the port, also when it fails in the
// middle of a command. The lines rest whenever the window itself touches them.
#include "panel/command_runner.h"

#include <QObject>

#include <string>

class QLineEdit;
class QTimer;

namespace port {
class Port;
}
namespace timing {
class Clock;
}

namespace panel {

class Form;
class SimStateKeeper;
class StatusLine;

class PortControls : public QObject {
    Q_OBJECT
public:
    // `refresh` is the grid's tick, set anew on every open.
    PortControls(const Form& form, port::Port& port, timing::Clock& clock, CommandRunner& commands, StatusLine& status,
                 QTimer& refresh, QObject* parent);

    // The setting the port was last opened with, as it was typed then.
    const std::string& opened_setting() const { return opened_setting_; }
    // The setting as the box holds it now.
    std::string typed_setting() const;
    // The window is closing: the port is closed and the program's end announced.
    void window_closing();
    // Keeps the SIM ports' chains between runs through `keeper` (outliving this); none
    // keeps nothing.
    void keep_sim_state(SimStateKeeper* keeper) { keeper_ = keeper; }

public slots:
    void Command8_Click();  // open the port
    void Command9_Click();  // close the port
    void Command1_Click();  // change the port: closes it for the setting to be edited
    void Command3_Click();  // end the program

signals:
    void portOpened();
    void portClosed();  // also just before an open replaces a port still open
    void linesDriven();  // a command that may have changed the lines has ended
    void unloaded();  // the window was closed or the program quit

private:
    void clear_lines();
    // The line to show when the chain's state could not be saved; empty otherwise.
    std::string close_port();
    void opened_verdict(const std::string& state_note);
    void settle_commands();
    void command_ended(Outcome outcome);

    QLineEdit& setting_;
    const QLineEdit& count_box_;
    port::Port& port_;
    timing::Clock& clock_;
    CommandRunner& commands_;
    StatusLine& status_;
    QTimer& refresh_;
    std::string opened_setting_;
    SimStateKeeper* keeper_ = nullptr;
};

}  // namespace panel
