#include "sim/virtual_chain.h"

#include <array>
#include <memory>

namespace sim {

VirtualChain::VirtualChain(int modules) : chips_(modules)
{
    spare_words_.reserve(static_cast<std::size_t>(chips_.modules()));
}

bool VirtualChain::open(std::uint64_t t_ns)
{
    if (open_)
        return false;
    open_ = true;
    for (Line line : {Line::dtr, Line::rts, Line::txd})
        if (level(line))
            drive(line, false, t_ns);
    ++revision_;
    return true;
}

void VirtualChain::close()
{
    open_ = false;
    ++revision_;
}

bool VirtualChain::drive(Line line, bool on, std::uint64_t t_ns)
{
    if (calls_left_ == 0)
        return false;
    if (calls_left_ != UINT64_MAX)
        --calls_left_;

    const bool clk = level(Line::dtr);
    const bool load = level(Line::rts);
    const bool rising = on && !level(line);
    switch (line) {
    case Line::txd:
        if (clk && on != level(Line::txd))
            note("DIN changed while CLK was high", t_ns);
        break;
    case Line::dtr:
        if (rising) {
            if (load)
                note("CLK rose while LOAD was high", t_ns);
            chips_.clock_rising(level(Line::txd));
        }
        break;
    case Line::rts:
        if (rising) {
            if (clk)
                note("LOAD rose while CLK was high", t_ns);
            // Everything after the time stamp of a rising edge lengthens the recorded
            // pulse, so the words go into storage made ready on the previous fall.
            chips_.load_rising(spare_words_);
            latches_.push_back({t_ns, std::move(spare_words_)});
            spare_words_ = {};
            keep_newest(latches_);
        } else if (!on && spare_words_.capacity() == 0) {
            spare_words_.reserve(static_cast<std::size_t>(chips_.modules()));
        }
        break;
    }
    levels_[static_cast<int>(line)] = on;
    events_.push_back({t_ns, line, on});
    keep_newest(events_);
    ++revision_;
    return true;
}

void VirtualChain::unplug_after(std::uint64_t calls) { calls_left_ = calls; }

void VirtualChain::replug() { calls_left_ = UINT64_MAX; }

void VirtualChain::reset(PowerUp mode, std::uint32_t seed)
{
    chips_.power_up(mode, seed);
    for (bool& lvl : levels_)
        lvl = false;
    replug();
    clear_record();
}

void VirtualChain::clear_record()
{
    events_.clear();
    latches_.clear();
    violations_.clear();
    ++revision_;
}

void VirtualChain::note(std::string rule, std::uint64_t t_ns)
{
    violations_.push_back(std::to_string(t_ns) + " ns: " + std::move(rule));
    keep_newest(violations_);
}

template <class T> void VirtualChain::keep_newest(std::vector<T>& record)
{
    if (record.size() > record_limit)
        record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(record_limit / 2));
}

namespace {
std::array<std::unique_ptr<VirtualChain>, VirtualChain::max_modules>& chains()
{
    static std::array<std::unique_ptr<VirtualChain>, VirtualChain::max_modules> all;
    return all;
}
}  // namespace

VirtualChain* virtual_chain(int modules)
{
    if (modules < 1 || modules > VirtualChain::max_modules)
        return nullptr;
    auto& slot = chains()[static_cast<std::size_t>(modules - 1)];
    if (!slot)
        slot = std::make_unique<VirtualChain>(modules);
    return slot.get();
}

VirtualChain* open_virtual_chain()
{
    for (auto& chain : chains())
        if (chain && chain->is_open())
            return chain.get();
    return nullptr;
}

}  // namespace sim
