#pragma once
// One subcommand as the registry keeps it: its name, what the help says of it, the
// options and arguments it takes, and what it runs once they have parsed. Each lives in
// a file of its own under cli/subcommands/; cli/registry.cpp lists them.
#include <functional>

namespace CLI {
class App;
}

namespace cli {

class Session;
using Action = std::function<int(Session&)>;

// Called once the subcommand's words have parsed: the action they ask for.
using ActionMaker = std::function<Action()>;

struct Subcommand {
    const char* name;
    const char* description;
    // Adds the options and arguments to the subcommand CLI11 made for it.
    ActionMaker (*define)(CLI::App& command);
    bool in_scripts = true;  // a line of a `run` file may use it
};

}  // namespace cli
