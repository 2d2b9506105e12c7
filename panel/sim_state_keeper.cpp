#include "panel/sim_state_keeper.h"

#include "port/device_names.h"
#include "port/port.h"
#include "sim/virtual_chain.h"


namespace panel {

std::optional<std::string> SimStateKeeper::claim(std::string_view setting)
{
    files_.reset();
    lock_.reset();
    claim_failed_.clear();
    const std::string name = port::first_characters(setting, 4);
    const auto n = port::virtual_modules(name);
    if (!n)
        return std::nullopt;
    name_ = "SIM" + std::to_string(*n);
    port::LockTaken taken = port::claim_sim_port(port::sim_state_files(folder_, *n).lock);
    if (taken.busy)
        return taken.error;
    if (!taken.lock) {
        // No lock file can be made here: the chain still works, it is just not kept.
        claim_failed_ = name_ + ": stav nelze uchovat: " + taken.error;
        return std::nullopt;
    }
    lock_ = std::move(taken.lock);
    files_ = port::sim_state_files(folder_, *n);
    return std::nullopt;
}

std::string SimStateKeeper::opened(const port::Port& port)
{
    sim::VirtualChain* chain = port.virtual_chain();
    if (!chain) {  // the open failed, or the port is not virtual
        files_.reset();
        lock_.reset();
        return {};
    }
    if (!files_)
        return claim_failed_;
    // Nothing saved yet: the chain stays as this program has kept it (powered up with
    // the program, or as its chain window left it).
    std::error_code failed;
    if (!std::filesystem::exists(files_->state, failed) && !failed)
        return {};
    return port::load_sim_state(files_->state, *chain, name_);  // the chain locks itself
}

std::string SimStateKeeper::closing(const port::Port& port)
{
    std::string said;
    const sim::VirtualChain* chain = port.virtual_chain();
    if (files_ && chain) {
        if (const auto failed = port::save_sim_state(files_->state, *chain))
            said = name_ + ": stav nelze uložit: " + *failed;
    }
    files_.reset();
    lock_.reset();
    return said;
}

}  // namespace panel
