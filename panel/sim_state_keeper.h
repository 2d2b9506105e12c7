#pragma once
// A virtual port's chain kept between the panel and the command line, in the order
// port/sim_state.h gives: the port's lock claimed before "SIMn" opens (another program
// holding it refuses the open), the saved chips put back once it is open, and the chips
// saved and the lock let go when it closes. Other ports pass through untouched.
#include "port/sim_state.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace port {
class Port;
}

namespace panel {

class SimStateKeeper {
public:
    // Keeps the state files in `folder` (see port/state_folder.h).
    explicit SimStateKeeper(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Before the port named by `setting` is opened: the open error when that is a SIM
    // port another program holds.
    std::optional<std::string> claim(std::string_view setting);
    // Once the port is open: puts the saved chips into its chain; with nothing saved yet
    // the chain is left as it is. The one line to show when the saved state could not be
    // used (the chain then powers up afresh) or cannot be kept; empty otherwise.
    std::string opened(const port::Port& port);
    // Before the port closes: saves its chain and lets the lock go. The line to show
    // when the state could not be saved; empty otherwise.
    std::string closing(const port::Port& port);

private:
    std::filesystem::path folder_;
    std::optional<port::SimStateFiles> files_;  // of the port claimed
    std::string name_;                          // "SIM4"
    std::unique_ptr<port::FileLock> lock_;
    std::string claim_failed_;  // why the state is not kept this time
};

}  // namespace panel
