#include "sim/virtual_chain.h"

namespace sim {

int VirtualChain::modules() const
{
    const std::lock_guard hold(mutex_);
    return model_.modules();
}

bool VirtualChain::open(std::uint64_t t_ns)
{
    const std::lock_guard hold(mutex_);
    return model_.open(t_ns);
}

void VirtualChain::close(std::uint64_t t_ns)
{
    const std::lock_guard hold(mutex_);
    model_.close(t_ns);
}

bool VirtualChain::is_open() const
{
    const std::lock_guard hold(mutex_);
    return model_.is_open();
}

bool VirtualChain::drive(chip::Output line, bool set, std::uint64_t t_ns)
{
    const std::lock_guard hold(mutex_);
    return model_.drive(line, set, t_ns);
}

bool VirtualChain::drive(Line line, bool set, std::uint64_t t_ns)
{
    const std::lock_guard hold(mutex_);
    return model_.drive(line, set, t_ns);
}

bool VirtualChain::send_character(std::uint64_t start_ns, std::uint64_t end_ns)
{
    const std::lock_guard hold(mutex_);
    return model_.send_character(start_ns, end_ns);
}

void VirtualChain::set_wires(chip::WiringKind wires)
{
    const std::lock_guard hold(mutex_);
    model_.set_wires(wires);
}

void VirtualChain::set_system_edges(bool on)
{
    const std::lock_guard hold(mutex_);
    model_.set_system_edges(on);
}

chip::WiringKind VirtualChain::wires() const
{
    const std::lock_guard hold(mutex_);
    return model_.wires();
}

bool VirtualChain::level(Line line) const
{
    const std::lock_guard hold(mutex_);
    return model_.level(line);
}

LineLevels VirtualChain::levels() const
{
    const std::lock_guard hold(mutex_);
    return model_.levels();
}

void VirtualChain::settle(std::uint64_t t_ns)
{
    const std::lock_guard hold(mutex_);
    model_.settle(t_ns);
}

void VirtualChain::set_adapter(const Adapter& adapter)
{
    const std::lock_guard hold(mutex_);
    model_.set_adapter(adapter);
}

Adapter VirtualChain::adapter() const
{
    const std::lock_guard hold(mutex_);
    return model_.adapter();
}

void VirtualChain::set_dout_wired(chip::Input input)
{
    const std::lock_guard hold(mutex_);
    model_.set_dout_wired(input);
}

chip::Input VirtualChain::dout_wired() const
{
    const std::lock_guard hold(mutex_);
    return model_.dout_wired();
}

bool VirtualChain::input(chip::Input input) const
{
    const std::lock_guard hold(mutex_);
    return model_.input(input);
}

void VirtualChain::set_timing_in_force(const chip::PulseTiming& timing)
{
    const std::lock_guard hold(mutex_);
    model_.set_timing_in_force(timing);
}

chip::PulseTiming VirtualChain::timing_in_force() const
{
    const std::lock_guard hold(mutex_);
    return model_.timing_in_force();
}

std::uint64_t VirtualChain::line_calls() const
{
    const std::lock_guard hold(mutex_);
    return model_.line_calls();
}

void VirtualChain::unplug_after(std::uint64_t calls)
{
    const std::lock_guard hold(mutex_);
    model_.unplug_after(calls);
}

void VirtualChain::replug()
{
    const std::lock_guard hold(mutex_);
    model_.replug();
}

bool VirtualChain::unplugged() const
{
    const std::lock_guard hold(mutex_);
    return model_.unplugged();
}

void VirtualChain::reset(PowerUp mode, std::uint32_t seed)
{
    const std::lock_guard hold(mutex_);
    model_.reset(mode, seed);
}

void VirtualChain::rewire(int modules, PowerUp mode, std::uint32_t seed)
{
    const std::lock_guard hold(mutex_);
    model_.rewire(modules, mode, seed);
}

void VirtualChain::restore(const ChipChain& chips)
{
    const std::lock_guard hold(mutex_);
    model_.restore(chips);
}

void VirtualChain::clear_record()
{
    const std::lock_guard hold(mutex_);
    model_.clear_record();
}

std::vector<LineEvent> VirtualChain::events() const
{
    const std::lock_guard hold(mutex_);
    return model_.events();
}

std::vector<LatchedWords> VirtualChain::latches() const
{
    const std::lock_guard hold(mutex_);
    return model_.latches();
}

std::vector<Violation> VirtualChain::violations() const
{
    const std::lock_guard hold(mutex_);
    return model_.violations();
}

ChipChain VirtualChain::chips() const
{
    const std::lock_guard hold(mutex_);
    return model_.chips();
}

std::uint64_t VirtualChain::revision() const
{
    const std::lock_guard hold(mutex_);
    return model_.revision();
}

VirtualChain* VirtualChains::chain(int n)
{
    if (n < 1 || n > ports)
        return nullptr;
    auto& slot = chains_[static_cast<std::size_t>(n - 1)];
    if (!slot) {
        slot = std::make_unique<VirtualChain>(n);
        slot->set_system_edges(system_edges_);
    }
    return slot.get();
}

}  // namespace sim
