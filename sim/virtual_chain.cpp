#include "sim/virtual_chain.h"

namespace sim {

std::string describe(const Violation& violation)
{
    const char* rule = "";
    switch (violation.rule) {
    case Rule::din_changed_during_clk: rule = "DIN changed while CLK was high"; break;
    case Rule::load_rose_during_clk: rule = "LOAD rose while CLK was high"; break;
    case Rule::clk_rose_during_load: rule = "CLK rose while LOAD was high"; break;
    }
    return std::to_string(violation.t_ns) + " ns: " + rule;
}

VirtualChain::VirtualChain(int modules) : chips_(modules < max_modules ? modules : max_modules)
{
    spare_words_.reserve(static_cast<std::size_t>(chips_.modules()));
}

bool VirtualChain::open(std::uint64_t t_ns)
{
    if (open_)
        return false;
    open_ = true;
    for (Line line : chip::outputs)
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

    const bool clk = level(Line::clk);
    const bool load = level(Line::load);
    const bool rising = on && !level(line);
    switch (line) {
    case Line::din:
        if (clk && on != level(Line::din))
            note(Rule::din_changed_during_clk, t_ns);
        break;
    case Line::clk:
        if (rising) {
            if (load)
                note(Rule::clk_rose_during_load, t_ns);
            chips_.clock_rising(level(Line::din));
        }
        break;
    case Line::load:
        if (rising) {
            if (clk)
                note(Rule::load_rose_during_clk, t_ns);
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
    case Line::dout:
        return false;  // an input: the chips drive it, the port cannot
    }
    levels_[line] = on;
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
    levels_ = {};
    replug();
    clear_record();
}

void VirtualChain::rewire(int modules, PowerUp mode, std::uint32_t seed)
{
    chips_.rewire(modules < max_modules ? modules : max_modules, mode, seed);
    spare_words_.clear();
    spare_words_.reserve(static_cast<std::size_t>(chips_.modules()));
    levels_ = {};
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

void VirtualChain::note(Rule rule, std::uint64_t t_ns)
{
    violations_.push_back({t_ns, rule});
    keep_newest(violations_);
}

template <class T> void VirtualChain::keep_newest(std::vector<T>& record)
{
    if (record.size() > record_limit)
        record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(record_limit / 2));
}

VirtualChain* VirtualChains::chain(int n)
{
    if (n < 1 || n > ports)
        return nullptr;
    auto& slot = chains_[static_cast<std::size_t>(n - 1)];
    if (!slot)
        slot = std::make_unique<VirtualChain>(n);
    return slot.get();
}

}  // namespace sim
