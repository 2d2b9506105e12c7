#pragma once
// The arrangement the panel remembered for a port, for a run not given --arrangement:
// the panel and the command line read the same settings file.
#include "chain/arrangement.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace cli {

// The arrangement remembered for `port` in `settings_file`; none when there is none. A
// spoiled one is said on `err` and left unused, and the run goes on without it.
std::optional<chain::Arrangement> remembered_arrangement(const std::filesystem::path& settings_file,
                                                         const std::string& port, std::ostream& err);

}  // namespace cli
