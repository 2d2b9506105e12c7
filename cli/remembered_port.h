#pragma once
// What the panel, or a run given --remember, remembered for a port: the panel and the
// command line read the same settings file.
#include "chain/arrangement.h"
#include "settings/settings.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace cli {

// What `settings_file` remembers for `port`: the defaults for a port never set up, for
// no port or no file. The file's other damage is the panel's to report.
settings::PortSettings remembered_port(const std::filesystem::path& settings_file, const std::string& port);

// Puts `port_settings` in the file as what `port` remembers, keeping the rest of the file;
// the reason, in Czech, when it could not.
std::optional<std::string> remember_port(const std::filesystem::path& settings_file, const std::string& port,
                                         const settings::PortSettings& port_settings);

// The arrangement `remembered` for `port`; none when there is none. A spoiled one is
// said on `err` and left unused, and the run goes on without it.
std::optional<chain::Arrangement> remembered_arrangement(const settings::PortSettings& remembered,
                                                         const std::string& port, std::ostream& err);

}  // namespace cli
