#include "panel/port_controls.h"

#include "panel/form_table.h"
#include "chain/park_words.h"
#include "chain/self_test_text.h"
#include "panel/pattern_grid.h"
#include "panel/sim_state_keeper.h"
#include "panel/status_line.h"
#include "panel/toolkit.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "timing/clock.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <optional>

namespace panel {
namespace {

// Harmless words in every shift register before the port lets go, so that the edges the
// system makes when a port next opens latch nothing that shows; as many as POČET IO
// says, at least park_words_at_least.
void park_chain(port::Port& port, timing::Clock& clock, const chip::Hookup& hookup, const QLineEdit& count_box)
{
    if (!port.is_open())
        return;
    chain::Link link(port, clock, nullptr, hookup);
    // The box read leniently, as the window reads it; anything that is no count of
    // modules the box can hold leaves the least.
    const double typed = toolkit::number_in(count_box.text());
    const std::uint64_t modules = typed >= 1 && typed <= 99'999 ? static_cast<std::uint64_t>(typed) : 0;
    chain::run(link, [modules](chain::Link& l) { chain::park_words(l, modules); });
}

}  // namespace

PortControls::PortControls(const Form& form, port::Port& port, timing::Clock& clock, CommandRunner& commands,
                           StatusLine& status, QTimer& refresh, QObject* parent)
    : QObject(parent),
      setting_(form.port_setting()),
      count_box_(form.module_count()),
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

std::string PortControls::typed_setting() const { return setting_.text().toStdString(); }

// The window's own line calls, made only while no command runs.
void PortControls::clear_lines()
{
    port_.rest_lines();
}

std::string PortControls::close_port()
{
    park_chain(port_, clock_, commands_.hookup(), count_box_);
    clear_lines();
    const std::string unsaved = keeper_ ? keeper_->closing(port_) : std::string();
    port_.com_close();
    emit portClosed();
    return unsaved;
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
    if (port_.is_open()) {
        park_chain(port_, clock_, commands_.hookup(), count_box_);
        if (keeper_)
            keeper_->closing(port_);  // its lock is let go before the next is claimed
        emit portClosed();  // com_open closes it first
    }
    opened_setting_ = setting_.text().toStdString();
    // A SIM port another program holds is refused as a real port taken would be.
    const std::optional<std::string> refused = keeper_ ? keeper_->claim(opened_setting_) : std::nullopt;
    if (refused) {
        port::Opened none;
        none.error = *refused;
        port_.open_device(std::move(none));
    } else {
        port_.com_open(opened_setting_);
    }
    const std::string state_note = keeper_ ? keeper_->opened(port_) : std::string();
    clear_lines();
    if (!port_.is_open())
        status_.show_port_verdict(QStringLiteral("NELZE OTEVŘÍT: ") +
                                  QString::fromUtf8(port_.open_error()));  // UTF-8, the system's text too
    else if (port_.line_fault())
        status_.show_port_verdict(QStringLiteral("CHYBA PORTU"));
    else
        opened_verdict(state_note);
    refresh_.setInterval(PatternGrid::refresh_ms);
    clock_.timer_init();
    if (port_.is_open())
        emit portOpened();
}

// The box keeps the form's words; the status bar adds how many modules a virtual chain
// has when POČET IO does not say yet, and what became of its saved state.
void PortControls::opened_verdict(const std::string& state_note)
{
    status_.show_port_verdict(QStringLiteral("OTEVŘEN"));
    QString more;
    if (const sim::VirtualChain* chain = port_.virtual_chain(); chain && toolkit::number_in(count_box_.text()) == 0) {
        const int modules = chain->modules();
        more += QStringLiteral(", virtuální řetězec má %1 (zapište do POČET IO)")
                    .arg(QString::fromStdString(chain::modules_text(modules)));
    }
    if (!state_note.empty())
        more += QStringLiteral("; ") + QString::fromStdString(state_note);
    if (!more.isEmpty())
        status_.tell(setting_.text() + QStringLiteral(" : OTEVŘEN") + more);
}

// The box shows the setting as it stands, as the form has it; the status bar names the
// port that was closed, as it was typed when it was opened.
void PortControls::Command9_Click()
{
    settle_commands();
    const bool was_open = port_.is_open();
    const std::string unsaved = close_port();
    status_.show_port_verdict(QStringLiteral("ZAVŘEN"));
    if (was_open)
        status_.tell(QString::fromStdString(opened_setting_) + QStringLiteral(" : ZAVŘEN") +
                     (unsaved.empty() ? QString() : QStringLiteral("; ") + QString::fromStdString(unsaved)));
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
