#include "port/sim_state.h"

#include "port/system_error_text.h"
#include "sim/chain_state.h"
#include "sim/virtual_chain.h"

#include <cerrno>

namespace port {

SimStateFiles sim_state_files(const std::filesystem::path& folder, int n)
{
    const std::string name = "SIM" + std::to_string(n);
    return {folder / (name + ".txt"), folder / (name + ".lock")};
}

std::string load_sim_state(const std::filesystem::path& state, sim::VirtualChain& chain, std::string_view port_name)
{
    const StateFileRead file = read_state_file(state, sim::chain_state_longest);
    std::string why;
    if (file.missing) {
        why = "žádný uložený stav";
    } else if (!file.text) {
        why = "uložený stav nelze číst: " + file.error;
    } else {
        const sim::ChainStateRead read = sim::read_chain_state(*file.text, sim::VirtualChain::max_modules);
        if (read.chips) {
            chain.restore(*read.chips);
            return {};
        }
        why = "uložený stav nelze použít: " + read.fault;
    }
    chain.reset();
    return std::string(port_name) + ": " + why + ", moduly začínají jako po zapnutí napájení";
}

std::optional<std::string> save_sim_state(const std::filesystem::path& state, const sim::VirtualChain& chain)
{
    return replace_state_file(state, sim::chain_state_text(chain.chips()));
}

LockTaken claim_sim_port(const std::filesystem::path& lock)
{
    LockTaken taken = take_file_lock(lock);
    if (taken.busy)
        taken.error = errno_text(EBUSY);  // the same words as a real port taken by another program
    return taken;
}

}  // namespace port
