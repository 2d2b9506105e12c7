#pragma once
// A virtual port's chain kept between runs, as a real chain stays powered between
// programs: its chips are saved when a program lets the port go and put back when the
// next one takes it. A lock per port refuses a second program while one holds it, as a
// real port is refused.
//
// A program that opens "SIMn":
//   1. claim_sim_port(files.lock) and keep the lock while it uses the chain; a busy
//      refusal is the port's open error;
//   2. load_sim_state(files.state, chain) before the first line call (unless the user
//      asked for a power cycle), showing its one line when there is one;
//   3. save_sim_state(files.state, chain) when it closes the port or ends, then drops the lock.
#include "port/state_file.h"

#include <filesystem>
#include <optional>
#include <string>

namespace sim {
class VirtualChain;
}

namespace port {

struct SimStateFiles {
    std::filesystem::path state;  // "SIM4.txt"
    std::filesystem::path lock;   // "SIM4.lock"
};

// The files of port "SIMn" in `folder` (see state_folder.h).
SimStateFiles sim_state_files(const std::filesystem::path& folder, int n);

// Puts the chips saved in `state` into `chain`, keeping the saved number of modules
// (the chain window may have rewired it; a caller asked for another length rewires,
// which is a power cycle). When there is nothing to restore (no file, a file of another
// version, a damaged or unreadable one) the chain powers up afresh and the answer is
// the one line that says so, naming `port_name`; empty when the chips were restored.
// The caller holds the chain's mutex, if another thread can see it.
std::string load_sim_state(const std::filesystem::path& state, sim::VirtualChain& chain, std::string_view port_name);

// Saves what `chain`'s chips hold now; the reason when it could not.
std::optional<std::string> save_sim_state(const std::filesystem::path& state, const sim::VirtualChain& chain);

// The lock of a SIM port; a refusal reads as a real port's would ("používá ho jiný
// program (Device or resource busy)").
LockTaken claim_sim_port(const std::filesystem::path& lock);

}  // namespace port
