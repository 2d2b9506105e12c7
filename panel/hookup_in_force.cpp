#include "panel/hookup_in_force.h"

#include "panel/command_runner.h"
#include "panel/port_controls.h"
#include "panel/remembered_settings.h"
#include "port/port.h"

namespace panel {

HookupInForce::HookupInForce(RememberedSettings& remembered, CommandRunner& commands, PortControls& port_controls,
                             QObject* parent)
    : QObject(parent), remembered_(remembered), commands_(commands), port_controls_(port_controls)
{
    connect(&port_controls, &PortControls::portOpened, this, &HookupInForce::opened);
    connect(&port_controls, &PortControls::portClosed, this, &HookupInForce::closed);
}

std::string HookupInForce::port_name() const
{
    return remembered_port_name(commands_.port().is_open() ? port_controls_.opened_setting()
                                                           : port_controls_.typed_setting());
}

chip::Hookup HookupInForce::remembered() const
{
    return remembered_.current().port_settings(port_name()).hookup();
}

std::optional<std::string> HookupInForce::apply(const chip::Hookup& hookup)
{
    const std::string name = port_name();
    const auto failed = remembered_.change([&](settings::Settings& kept) {
        settings::PortSettings port = kept.port_settings(name);
        port.set_hookup(hookup);
        kept.set_port_settings(name, port);
    });
    if (commands_.port().is_open()) {
        // From the next command that begins; one running keeps the settings it began with.
        commands_.set_hookup(hookup);
        in_force_ = hookup;
        emit changed();
    }
    return failed;
}

void HookupInForce::opened()
{
    in_force_ = remembered();
    commands_.set_hookup(*in_force_);
    emit changed();
}

void HookupInForce::closed()
{
    in_force_.reset();
    emit changed();
}

}  // namespace panel
