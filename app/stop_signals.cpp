#include "app/stop_signals.h"

#include "panel/port_controls.h"
#include "panel/terminal.h"

namespace app {

void quit_on_stop_request(Terminal& terminal)
{
    on_stop_request(terminal, [&terminal] { terminal.port_controls().Command3_Click(); });
}

}  // namespace app
