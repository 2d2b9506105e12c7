#pragma once
// Runs the panel's chain commands, one at a time, each on a link of its own to the
// port and the clock. A command ends early when a line call fails or a stop is asked
// for; either way the lines are left at rest.
#include "chain/link.h"

#include <QObject>

#include <functional>

namespace port {
class Port;
}
namespace timing {
class Clock;
}

namespace panel {

using chain::Outcome;

class CommandRunner : public QObject {
    Q_OBJECT
public:
    using Command = std::function<void(chain::Link&)>;
    using Done = std::function<void(Outcome)>;

    CommandRunner(port::Port& port, timing::Clock& clock, QObject* parent = nullptr);

    // Runs `command` on the lines, then `done` (if any) on this object's thread with how
    // it ended, then `finished`. Callers must not assume the command has run when this
    // returns, nor touch widgets from inside the command: hand results to `done`.
    void run(const Command& command, const Done& done = {});

    // Asks the command that is running to stop at its next word boundary.
    void stop();

signals:
    void finished(panel::Outcome outcome);

private:
    port::Port& port_;
    timing::Clock& clock_;
    chain::Progress* running_ = nullptr;
};

}  // namespace panel
