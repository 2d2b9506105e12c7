#include "panel/panel_context.h"

#include "panel/status_line.h"
#include "port/port.h"

#include <chrono>
#include <memory>
#include <utility>

namespace panel {

// The one place commands start, so the one place a closed port refuses them: a
// command queued there would only take its time and change no line.
bool start_command(StatusLine& status, CommandRunner& commands, CommandRunner::Command command, CommandRunner::Done done,
                   SendNote note)
{
    if (!commands.port().is_open()) {
        status.show(QString::fromUtf8(port_not_open_text));
        return false;
    }
    status.command_starting();
    if (note.what.isEmpty()) {
        commands.run(std::move(command), std::move(done));
        return true;
    }
    // Timed on the runner's thread from its first line call to its last, not while it
    // waited behind others; read here only after the runner has handed the outcome over.
    auto took = std::make_shared<double>(0.0);
    commands.run(
        [command = std::move(command), took](chain::Link& link) {
            const auto began = std::chrono::steady_clock::now();
            command(link);
            *took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        },
        [&status, done = std::move(done), note = std::move(note), took](Outcome outcome) {
            if (done)
                done(outcome);
            if (outcome == Outcome::done)
                status.tell(sent_verdict(note, *took));
        });
    return true;
}

bool PanelContext::run(CommandRunner::Command command, CommandRunner::Done done, SendNote note) const
{
    return start_command(status, commands, std::move(command), std::move(done), std::move(note));
}

}  // namespace panel
