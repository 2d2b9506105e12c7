#pragma once
// bodosvit-cli as a function: the arguments after the program's name in, an exit code
// out (cli/exit_codes.h), every word it says written to the streams.
#include "cli/registry.h"
#include "cli/session.h"

#include <string>
#include <vector>

namespace cli {

int run_program(const std::vector<std::string>& arguments, Streams streams, StopSource stop);

}  // namespace cli
