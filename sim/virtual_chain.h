#pragma once
// A virtual chain shared between threads: the command thread drives it through a
// virtual port while a viewer looks at it. The model is reachable only under the
// chain's own lock, either one operation at a time or through with_lock, so no caller
// can forget to take it.
#include "sim/chain_model.h"

#include <array>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace sim {

class VirtualChain {
public:
    static constexpr std::size_t record_limit = ChainModel::record_limit;
    static constexpr int max_modules = ChainModel::max_modules;

    explicit VirtualChain(int modules) : model_(modules) {}
    VirtualChain(const VirtualChain&) = delete;
    VirtualChain& operator=(const VirtualChain&) = delete;

    // Runs `fn` with the model locked, for steps that must see one consistent state.
    // What it returns leaves the lock, so it must not point into the model.
    template <class Fn> decltype(auto) with_lock(Fn&& fn)
    {
        using Result = std::invoke_result_t<Fn, ChainModel&>;
        static_assert(!std::is_reference_v<Result> && !std::is_pointer_v<Result>,
                      "the model must not outlive the lock");
        const std::lock_guard hold(mutex_);
        return std::forward<Fn>(fn)(model_);
    }
    template <class Fn> decltype(auto) with_lock(Fn&& fn) const
    {
        using Result = std::invoke_result_t<Fn, const ChainModel&>;
        static_assert(!std::is_reference_v<Result> && !std::is_pointer_v<Result>,
                      "the model must not outlive the lock");
        const std::lock_guard hold(mutex_);
        return std::forward<Fn>(fn)(model_);
    }

    // Single operations, each under the lock; see ChainModel for what they do.
    // The records and the chips come back as copies taken under the lock.
    int modules() const;
    bool open(std::uint64_t t_ns);
    void close(std::uint64_t t_ns = 0);
    bool is_open() const;
    bool drive(chip::Output line, bool set, std::uint64_t t_ns);
    bool drive(Line line, bool set, std::uint64_t t_ns);
    bool send_character(std::uint64_t start_ns, std::uint64_t end_ns);
    void set_wires(chip::WiringKind wires);
    chip::WiringKind wires() const;
    void set_system_edges(bool on);
    bool level(Line line) const;
    LineLevels levels() const;
    void settle(std::uint64_t t_ns);
    void set_adapter(const Adapter& adapter);
    Adapter adapter() const;
    void set_dout_wired(chip::Input input);
    chip::Input dout_wired() const;
    bool input(chip::Input input) const;
    void set_timing_in_force(const chip::PulseTiming& timing);
    chip::PulseTiming timing_in_force() const;
    std::uint64_t line_calls() const;
    void unplug_after(std::uint64_t calls);
    void replug();
    bool unplugged() const;
    void reset(PowerUp mode = PowerUp::datasheet, std::uint32_t seed = 1);
    void rewire(int modules, PowerUp mode = PowerUp::datasheet, std::uint32_t seed = 1);
    // The chips as they were kept while no program drove them (as read from a saved
    // state), in place of a power-up: lines low, record cleared, adapter plugged in.
    // Up to max_modules of them are taken.
    void restore(const ChipChain& chips);
    void clear_record();
    std::vector<LineEvent> events() const;
    std::vector<LatchedWords> latches() const;
    std::vector<Violation> violations() const;
    ChipChain chips() const;
    std::uint64_t revision() const;

private:
    mutable std::mutex mutex_;
    ChainModel model_;
};

// The chains behind "SIM1" .. "SIM9", each made on first use with n modules and kept as
// long as this bench lives, as modules stay powered while the port is closed. A chain
// can be rewired to another length afterwards.
class VirtualChains {
public:
    static constexpr int ports = 9;

    // `system_edges`: each chain's port raises DTR and RTS on open as the system does
    // (the program's own bench); off for a bench that drives the chain call by call.
    explicit VirtualChains(bool system_edges = false) : system_edges_(system_edges) {}

    // The chain of port "SIMn"; null for any n outside 1..9.
    VirtualChain* chain(int n);

private:
    bool system_edges_;
    std::array<std::unique_ptr<VirtualChain>, ports> chains_;
};

}  // namespace sim
