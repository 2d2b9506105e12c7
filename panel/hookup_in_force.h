#pragma once
// The hookup (wiring, levels, timing) the panel drives the open port with: read from
// the settings file for that port's name when it opens and handed to the command
// runner, so that every command, the self-test among them, obeys it. A change made in
// the window is kept for the port's name, where the command line finds it too.
#include "chip/hookup.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>

namespace panel {

class CommandRunner;
class PortControls;
class RememberedSettings;

class HookupInForce : public QObject {
    Q_OBJECT
public:
    HookupInForce(RememberedSettings& remembered, CommandRunner& commands, PortControls& port_controls,
                  QObject* parent);

    // The port whose settings a change is for: the open one, else the one the port
    // setting names now ("SIM4").
    std::string port_name() const;
    // What is remembered for that port.
    chip::Hookup remembered() const;
    // What the commands drive the open port with; none while no port is open.
    const std::optional<chip::Hookup>& in_force() const { return in_force_; }

    // Keeps `hookup` for port_name(), in force at once when that port is open. The
    // reason, in Czech, when the file could not be written (kept for this run anyway).
    std::optional<std::string> apply(const chip::Hookup& hookup);

signals:
    // The hookup in force changed, or the port opened or closed.
    void changed();

private:
    void opened();
    void closed();

    RememberedSettings& remembered_;
    CommandRunner& commands_;
    PortControls& port_controls_;
    std::optional<chip::Hookup> in_force_;
};

}  // namespace panel
