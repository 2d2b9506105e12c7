#include "panel/panel_context.h"

#include "panel/status_line.h"

#include <utility>

namespace panel {

void start_command(StatusLine& status, CommandRunner& commands, CommandRunner::Command command, CommandRunner::Done done)
{
    status.command_starting();
    commands.run(std::move(command), std::move(done));
}

void PanelContext::run(CommandRunner::Command command, CommandRunner::Done done) const
{
    start_command(status, commands, std::move(command), std::move(done));
}

}  // namespace panel
