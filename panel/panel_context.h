#pragma once
// What the menus, dialogs and the chain window's host are handed by the window: the
// port and its clock, the command runner, the status line, the form's rooms they work
// with and the two menus they fill. All of it outlives them.
#include "panel/command_runner.h"
#include "panel/sent_verdict.h"


class QMenu;
class QWidget;

namespace port {
class Port;
}
namespace timing {
class Clock;
}

namespace panel {

class FormCommands;
class HookupInForce;
class PatternGrid;
class PortControls;
class RememberedSettings;
class StatusLine;

// Starts a command as every command of the form, its menus and its dialogs starts: a
// passing message on the status line gives way to the port's state first. With no port
// open nothing is queued: the status line says PORT NENÍ OTEVŘEN and the answer is
// false (`done` is never called). `done` as CommandRunner::run has it; a `note` with
// a name is told to the status line's listener once the command has run to its end.
bool start_command(StatusLine& status, CommandRunner& commands, CommandRunner::Command command,
                   CommandRunner::Done done = {}, SendNote note = {});

struct PanelContext {
    QWidget& window;  // the parent of dialogs and messages
    port::Port& port;  // the open virtual chain is port.virtual_chain()
    timing::Clock& clock;
    CommandRunner& commands;
    StatusLine& status;
    FormCommands& form_commands;  // POČET IO, ZÁPIS DO IO Č. and the word typed by hand
    PatternGrid& grid;
    PortControls& port_controls;
    QMenu& pattern_menu;  // OBRAZEC
    QMenu& tools_menu;    // NÁSTROJE
    RememberedSettings& remembered;  // the settings file shared with the command line
    HookupInForce& hookup;  // the open port's wiring, levels and timing

    // start_command on this window's status line and runner.
    bool run(CommandRunner::Command command, CommandRunner::Done done = {}, SendNote note = {}) const;
};

}  // namespace panel
