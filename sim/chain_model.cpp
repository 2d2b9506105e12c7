#include "sim/chain_model.h"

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

ChainModel::ChainModel(int modules) : chips_(modules < max_modules ? modules : max_modules)
{
    spare_words_.reserve(static_cast<std::size_t>(chips_.modules()));
    power_cycled();
}

bool ChainModel::open(std::uint64_t t_ns)
{
    if (open_)
        return false;
    open_ = true;
    settle(t_ns);
    for (Line line : chip::outputs)
        if (level(line))
            drive(line, false, t_ns);
    ++revision_;
    return true;
}

void ChainModel::close()
{
    open_ = false;
    ++revision_;
}

bool ChainModel::drive(Line line, bool on, std::uint64_t t_ns)
{
    settle(t_ns);
    if (calls_left_ == 0 || line == Line::dout)  // DOUT is an input: the chips drive it
        return false;
    if (line == Line::din && on && adapter_.break_mode == BreakMode::refused)
        return false;
    if (calls_left_ != UINT64_MAX)
        --calls_left_;
    ++line_calls_;

    const bool level_after = line == Line::din ? adapter_puts_out(on, t_ns) : on;
    const bool clk = level(Line::clk);
    const bool load = level(Line::load);
    const bool rising = level_after && !level(line);
    switch (line) {
    case Line::din:
        if (clk && level_after != level(Line::din))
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
    case Line::dout: break;
    }
    record(line, level_after, t_ns);
    // The last module puts out the bit that left its shift register on the falling edge.
    if (line == Line::clk && clk && !on && chips_.last_dout() != level(Line::dout))
        record(Line::dout, chips_.last_dout(), t_ns);
    ++revision_;
    return true;
}

// The DIN level after the port set or cleared break at `t_ns`. A set while break is
// already set is no new request. On a one-character adapter a set while its pulse
// still runs starts nothing: the character is on its way and the line is already up;
// the pulse is neither lengthened nor followed by a second one.
bool ChainModel::adapter_puts_out(bool break_set, std::uint64_t t_ns)
{
    const bool newly_set = break_set && !break_set_;
    break_set_ = break_set;
    switch (adapter_.break_mode) {
    case BreakMode::held:
    case BreakMode::refused: din_ends_ = no_end; return break_set;
    case BreakMode::ends_by_itself:
        if (!break_set) {
            din_ends_ = no_end;
            return false;
        }
        if (newly_set) {
            din_ends_ = t_ns + adapter_.break_ns;
            return true;
        }
        return level(Line::din);  // still set, perhaps already ended by itself
    case BreakMode::one_character:
        if (newly_set && din_ends_ == no_end)
            din_ends_ = t_ns + adapter_.break_ns;
        return din_ends_ != no_end;
    }
    return break_set;
}

void ChainModel::settle(std::uint64_t t_ns)
{
    if (din_ends_ == no_end || din_ends_ > t_ns)
        return;
    const std::uint64_t ended = din_ends_;
    din_ends_ = no_end;
    if (!level(Line::din))
        return;
    if (level(Line::clk))
        note(Rule::din_changed_during_clk, ended);
    record(Line::din, false, ended);
    ++revision_;
}

bool ChainModel::input(chip::Input which) const
{
    if (which == chip::Input::none)
        return false;
    const bool high = which == dout_wired_ && level(Line::dout);
    return high != adapter_.inverted_inputs;
}

void ChainModel::record(Line line, bool on, std::uint64_t t_ns)
{
    levels_[line] = on;
    events_.push_back({t_ns, line, on});
    keep_newest(events_);
}

void ChainModel::unplug_after(std::uint64_t calls) { calls_left_ = calls; }

void ChainModel::replug() { calls_left_ = UINT64_MAX; }

void ChainModel::reset(PowerUp mode, std::uint32_t seed)
{
    chips_.power_up(mode, seed);
    power_cycled();
    replug();
    clear_record();
}

void ChainModel::rewire(int modules, PowerUp mode, std::uint32_t seed)
{
    chips_.rewire(modules < max_modules ? modules : max_modules, mode, seed);
    spare_words_.clear();
    spare_words_.reserve(static_cast<std::size_t>(chips_.modules()));
    power_cycled();
    replug();
    clear_record();
}

void ChainModel::restore(const ChipChain& chips)
{
    const int modules = chips.modules() < max_modules ? chips.modules() : max_modules;
    chips_.rewire(modules);
    for (int m = 1; m <= modules; ++m)
        chips_.module(m) = chips.module(m);
    spare_words_.clear();
    spare_words_.reserve(static_cast<std::size_t>(modules));
    power_cycled();
    replug();
    clear_record();
}

// Lines low, no break pending; DOUT shows what the last module powered up with.
void ChainModel::power_cycled()
{
    levels_ = {};
    levels_[Line::dout] = chips_.last_dout();
    break_set_ = false;
    din_ends_ = no_end;
}

void ChainModel::clear_record()
{
    events_.clear();
    latches_.clear();
    violations_.clear();
    line_calls_ = 0;
    ++revision_;
}

void ChainModel::note(Rule rule, std::uint64_t t_ns)
{
    violations_.push_back({t_ns, rule});
    keep_newest(violations_);
}

template <class T> void ChainModel::keep_newest(std::vector<T>& record)
{
    if (record.size() > record_limit)
        record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(record_limit / 2));
}

}  // namespace sim
