#include "panel/port_controls.h"

#include "panel/form_table.h"
#include "panel/pattern_grid.h"
#include "panel/status_line.h"
#include "port/port.h"
#include "timing/clock.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace panel {

PortControls::PortControls(const Form& form, port::Port& port, timing::Clock& clock, CommandRunner& commands,
                           StatusLine& status, QTimer& refresh, QObject* parent)
    : QObject(parent),
      setting_(form.port_setting()),
      port_(port),
      clock_(clock),
      commands_(commands),
      status_(status),
      refresh_(refresh)
{
    connect(&form.open_port(), &QPushButton::clicked, this, &PortControls::Command8_Click);
    connect(&form.close_port(), &QPushButton::clicked, this, &PortControls::Command9_Click);
    connect(&form.change_port(), &QPushButton::clicked, this, &PortControls::Command1_Click);
    connect(&form.quit(), &QPushButton::clicked, this, &PortControls::Command3_Click);
    connect(&commands_, &CommandRunner::finished, this, &PortControls::command_ended);
}

// The window's own line calls, made only while no command runs.
void PortControls::clear_lines()
{
    port_.dtr(0);
    port_.rts(0);
    port_.txd(0);
}

void PortControls::close_port()
{
    clear_lines();
    port_.com_close();
    emit portClosed();
}

// Before the window touches the port itself: the running command stops at its next word
// boundary, the queued ones are dropped, and the runner's thread lets go of the port.
void PortControls::settle_commands() { commands_.stop_and_wait(); }

// A port that fails in the middle of a command (a USB adapter pulled out) says so on
// the status line as soon as the command has ended; closing and opening again clears it.
void PortControls::command_ended(Outcome outcome)
{
    if (port_.is_open() && (outcome == Outcome::port_failed || port_.line_fault()))
        status_.show_port_verdict(QStringLiteral("CHYBA PORTU"));
    emit linesDriven();
}

void PortControls::Command8_Click()
{
    settle_commands();
    if (port_.is_open())
        emit portClosed();  // com_open closes it first
    opened_setting_ = setting_.text().toStdString();
    port_.com_open(opened_setting_);
    clear_lines();
    if (!port_.is_open())
        status_.show_port_verdict(QStringLiteral("NELZE OTEVŘÍT: ") +
                                  QString::fromUtf8(port_.open_error()));  // UTF-8, the system's text too
    else if (port_.line_fault())
        status_.show_port_verdict(QStringLiteral("CHYBA PORTU"));
    else
        status_.show_port_verdict(QStringLiteral("OTEVŘEN"));
    refresh_.setInterval(PatternGrid::refresh_ms);
    clock_.timer_init();
    if (port_.is_open())
        emit portOpened();
}

void PortControls::Command9_Click()
{
    settle_commands();
    close_port();
    status_.show_port_verdict(QStringLiteral("ZAVŘEN"));
}

void PortControls::Command1_Click() { Command9_Click(); }

void PortControls::Command3_Click()
{
    settle_commands();
    close_port();
    emit unloaded();
    // Ends the event loop without closing the window, so no unload handling runs. Outside
    // a running loop (a test driving the window) exit() would only make the next loop
    // return at once, so it is left out there.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void PortControls::window_closing()
{
    settle_commands();
    close_port();
    emit unloaded();
}

}  // namespace panel
