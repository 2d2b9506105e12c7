#pragma once
// The window's side of the settings file it shares with the command line. Read once at
// start; every change reads the file anew, alters only what the window owns and writes
// it back whole, so what the command line wrote in the meantime stays.
#include "settings/settings.h"
#include "settings/store.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace panel {

// The name a port's settings are kept under, as the command line's --port gives it:
// "SIM4" for a setting "sim4:9600,N,8,1".
std::string remembered_port_name(const std::string& setting);

class RememberedSettings {
public:
    // An empty `file` keeps the settings for this run only.
    explicit RememberedSettings(std::filesystem::path file);

    const settings::Settings& current() const { return settings_; }
    // What was wrong with the file at start, one line each; empty when it read cleanly.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // The reason, in Czech, when the file could not be written; the change is kept for
    // this run either way.
    std::optional<std::string> change(const std::function<void(settings::Settings&)>& alter);

private:
    settings::Store store_;
    settings::Settings settings_;
    std::vector<std::string> warnings_;
};

}  // namespace panel
