#include "cli/kept_sim_chain.h"

#include "port/sim_state.h"
#include "sim/virtual_chain.h"


namespace cli {

KeptSimChain::Claim KeptSimChain::claim(const port::Environment& environment, int n, sim::VirtualChain& chain,
                                        bool power_cycle)
{
    const std::string name = "SIM" + std::to_string(n);
    const auto folder = port::state_folder(environment);
    if (!folder)
        return {{}, name + ": stav se neuloží, chybí složka pro stav (XDG_STATE_HOME ani HOME)"};
    const port::SimStateFiles files = port::sim_state_files(*folder, n);
    port::LockTaken taken = port::claim_sim_port(files.lock);
    if (taken.busy)
        return {taken.error, {}};
    if (!taken.lock)
        return {{}, name + ": stav se neuloží: " + taken.error};
    lock_ = std::move(taken.lock);
    state_ = files.state;
    if (power_cycle)
        return {};
    // A chain never kept before powers up as any new chain does: nothing worth a line.
    // One whose state is there but cannot be used is news.
    std::error_code unknown;
    const bool kept_before = std::filesystem::exists(state_, unknown) || unknown;
    std::string note = port::load_sim_state(state_, chain, name);  // the chain locks itself
    return {{}, kept_before ? std::move(note) : std::string()};
}

std::optional<std::string> KeptSimChain::release(const sim::VirtualChain& chain)
{
    if (!lock_)
        return std::nullopt;
    const std::optional<std::string> failed = port::save_sim_state(state_, chain);
    lock_.reset();
    return failed;
}

}  // namespace cli
