#pragma once
// The system asking the program to end (SIGINT and SIGTERM on POSIX; Ctrl+C, Ctrl+Break,
// closing the console, logging off and shutting down on Windows) ends it as the quit
// button does: the running command stops at a word boundary, the lines rest and the
// port closes before the process exits. One source per platform.
#include <functional>

class QObject;
class Terminal;

namespace app {

// Calls `stop` on `context`'s thread when the system asks the program to end. A second
// request while the first is being handled ends the process the system's way.
void on_stop_request(QObject& context, std::function<void()> stop);

// The program's own answer: the quit button's handler.
void quit_on_stop_request(Terminal& terminal);

}  // namespace app
