#include "app/stop_signals.h"

#include "panel/terminal.h"

namespace app {

void quit_on_stop_request(Terminal& terminal)
{
    on_stop_request(terminal, [&terminal] { terminal.Command3_Click(); });
}

}  // namespace app
