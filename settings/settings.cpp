#include "settings/settings.h"

#include <algorithm>

namespace settings {

void PortSettings::set_hookup(const chip::Hookup& hookup)
{
    dout = hookup.wiring.dout;
    wiring = chip::kind_of(hookup.wiring);
    levels = hookup.levels;
    timing = hookup.timing;
}

PortSettings Settings::port_settings(const std::string& name) const
{
    const auto found = ports.find(name);
    return found == ports.end() ? PortSettings{} : found->second;
}

void Settings::set_port_settings(const std::string& name, const PortSettings& port_settings)
{
    ports[name] = port_settings;
}

void Settings::remember_pattern(const std::string& path)
{
    std::erase(recent_patterns, path);
    recent_patterns.insert(recent_patterns.begin(), path);
    if (recent_patterns.size() > recent_limit)
        recent_patterns.resize(recent_limit);
}

}  // namespace settings
