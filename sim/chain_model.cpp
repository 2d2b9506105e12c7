#include "sim/chain_model.h"

namespace sim {

std::string describe(const Violation& violation)
{
    const char* rule = "";
    switch (violation.rule) {
    case Rule::din_changed_during_clk: rule = "DIN changed while CLK was high"; break;
    case Rule::load_rose_during_clk: rule = "LOAD rose while CLK was high"; break;
    case Rule::clk_rose_during_load: rule = "CLK rose while LOAD was high"; break;
    case Rule::clk_pulse_short: rule = "CLK pulse shorter than the timing in force"; break;
    case Rule::load_pulse_short: rule = "LOAD pulse shorter than the timing in force"; break;
    case Rule::clk_high_too_short: rule = "CLK high for less than 50 ns"; break;
    case Rule::clk_low_too_short: rule = "CLK low for less than 50 ns"; break;
    case Rule::clk_period_too_short: rule = "CLK period under 100 ns"; break;
    case Rule::load_too_short: rule = "LOAD pulse under 50 ns"; break;
    }
    return std::to_string(violation.t_ns) + " ns: " + rule;
}

std::string_view rule_text_czech(Rule rule)
{
    switch (rule) {
    case Rule::din_changed_during_clk: return "DIN se změnil, když byl CLK nahoře";
    case Rule::load_rose_during_clk: return "LOAD stoupl, když byl CLK nahoře";
    case Rule::clk_rose_during_load: return "CLK stoupl, když byl LOAD nahoře";
    case Rule::clk_pulse_short: return "impulz CLK kratší, než žádá časování";
    case Rule::load_pulse_short: return "impulz LOAD kratší, než žádá časování";
    case Rule::clk_high_too_short: return "CLK nahoře kratší než 50 ns";
    case Rule::clk_low_too_short: return "CLK dole kratší než 50 ns";
    case Rule::clk_period_too_short: return "perioda CLK kratší než 100 ns";
    case Rule::load_too_short: return "impulz LOAD kratší než 50 ns";
    }
    return "";
}

ChainModel::ChainModel(int modules) : chips_(modules < max_modules ? modules : max_modules)
{
    spare_words_.reserve(static_cast<std::size_t>(chips_.modules()));
    power_cycled();
}

// Opening finds the lines at rest, as the system leaves a port it has closed. With
// the system's edges on it then raises DTR and RTS, as Linux and Windows do when a
// serial port opens, and drops them as it closes: edges the program does not choose,
// which the chips see like any other.
bool ChainModel::open(std::uint64_t t_ns)
{
    if (open_)
        return false;
    open_ = true;
    settle(t_ns);
    for (Line line : chip::outputs)
        if (port_view(line))
            apply(line, false, t_ns);
    din_ends_ = no_end;
    break_set_ = false;
    if (system_edges_ && calls_left_ != 0) {
        apply(pin_of(chip::Output::dtr), true, t_ns);
        apply(pin_of(chip::Output::rts), true, t_ns);
    }
    set_at_.fill(no_end);  // the system's edges are no pulse of the program's
    ++revision_;
    return true;
}

void ChainModel::close(std::uint64_t t_ns)
{
    if (open_ && system_edges_ && calls_left_ != 0) {
        settle(t_ns);
        apply(pin_of(chip::Output::dtr), false, t_ns);
        apply(pin_of(chip::Output::rts), false, t_ns);
    }
    open_ = false;
    ++revision_;
}

Line ChainModel::pin_of(chip::Output line) const
{
    const chip::Wiring wiring = chip::wiring_of(wires_, dout_wired_);
    if (line == wiring.clk)
        return Line::clk;
    return line == wiring.din ? Line::din : Line::load;
}

bool ChainModel::drive(Line line, bool set, std::uint64_t t_ns)
{
    switch (line) {
    case Line::clk: return drive(chip::standard_wiring.clk, set, t_ns);
    case Line::din: return drive(chip::standard_wiring.din, set, t_ns);
    case Line::load: return drive(chip::standard_wiring.load, set, t_ns);
    case Line::dout: break;  // DOUT is an input: the chips drive it
    }
    return false;
}

bool ChainModel::drive(chip::Output line, bool set, std::uint64_t t_ns)
{
    settle(t_ns);
    if (calls_left_ == 0)
        return false;
    if (line == chip::Output::txd && set && adapter_.break_mode == BreakMode::refused)
        return false;
    if (calls_left_ != UINT64_MAX)
        --calls_left_;
    ++line_calls_;
    apply(pin_of(line), line == chip::Output::txd ? adapter_puts_out(set, t_ns) : set, t_ns);
    ++revision_;
    return true;
}

bool ChainModel::send_character(std::uint64_t start_ns, std::uint64_t end_ns)
{
    settle(start_ns);
    if (calls_left_ == 0)
        return false;
    if (calls_left_ != UINT64_MAX)
        --calls_left_;
    ++line_calls_;
    const Line pin = pin_of(chip::Output::txd);
    apply(pin, true, start_ns, true);
    apply(pin, break_set_ && din_ends_ == no_end, end_ns > start_ns ? end_ns : start_ns, true);
    ++revision_;
    return true;
}

// The lengths of CLK and LOAD: at the pins against the chip's minimums, and as the port
// set them against the timing in force.
void ChainModel::check_lengths(Line pin, bool level_after, bool set, bool by_character, std::uint64_t t_ns)
{
    if (pin != Line::clk && pin != Line::load)
        return;
    const auto i = static_cast<std::size_t>(pin);
    const auto shorter = [t_ns](std::uint64_t since, std::uint64_t length) {
        return since != no_end && t_ns - since < length;
    };
    if (level_after && !level(pin)) {
        if (pin == Line::clk && shorter(fell_at_[i], chip_clk_low_ns))
            note(Rule::clk_low_too_short, t_ns);
        if (pin == Line::clk && shorter(rose_at_[i], chip_clk_period_ns))
            note(Rule::clk_period_too_short, t_ns);
        rose_at_[i] = t_ns;
    } else if (!level_after && level(pin)) {
        if (shorter(rose_at_[i], pin == Line::clk ? chip_clk_high_ns : chip_load_ns))
            note(pin == Line::clk ? Rule::clk_high_too_short : Rule::load_too_short, t_ns);
        fell_at_[i] = t_ns;
    }
    const bool was_set = port_view(pin);
    if (set && !was_set) {
        set_at_[i] = t_ns;
    } else if (!set && was_set) {
        if (!by_character && shorter(set_at_[i], std::uint64_t{timing_.pulse_us} * 1000))
            note(pin == Line::clk ? Rule::clk_pulse_short : Rule::load_pulse_short, t_ns);
        set_at_[i] = no_end;
    }
}

void ChainModel::apply(Line line, bool set, std::uint64_t t_ns, bool by_character)
{
    const bool level_after = set != adapter_.inverted_outputs;
    const bool clk = port_view(Line::clk);
    const bool load = port_view(Line::load);
    const bool clk_level = level(Line::clk);
    const bool rising = level_after && !level(line);
    const bool set_now = set && !port_view(line);
    switch (line) {
    case Line::din:
        if (clk && level_after != level(Line::din))
            note(Rule::din_changed_during_clk, t_ns);
        break;
    case Line::clk:
        if (set_now && load)
            note(Rule::clk_rose_during_load, t_ns);
        if (rising)
            chips_.clock_rising(level(Line::din));
        break;
    case Line::load:
        if (set_now && clk)
            note(Rule::load_rose_during_clk, t_ns);
        if (rising) {
            // Everything after the time stamp of a rising edge lengthens the recorded
            // pulse, so the words go into storage made ready on the previous fall.
            chips_.load_rising(spare_words_);
            latches_.push_back({t_ns, std::move(spare_words_)});
            spare_words_ = {};
            keep_newest(latches_);
        } else if (!level_after && spare_words_.capacity() == 0) {
            spare_words_.reserve(static_cast<std::size_t>(chips_.modules()));
        }
        break;
    case Line::dout: break;
    }
    check_lengths(line, level_after, set, by_character, t_ns);
    record(line, level_after, t_ns);
    // The last module puts out the bit that left its shift register on the falling edge.
    if (line == Line::clk && clk_level && !level_after && chips_.last_dout() != level(Line::dout))
        record(Line::dout, chips_.last_dout(), t_ns);
}

// Whether TXD is at the break level after the port set or cleared break at `t_ns`. A set while break is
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
        return port_view(pin_of(chip::Output::txd));  // still set, perhaps already ended by itself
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
    const Line pin = pin_of(chip::Output::txd);
    if (!port_view(pin))
        return;
    apply(pin, false, ended);
    ++revision_;
}

bool ChainModel::input(chip::Input which) const { return reads(which, level(Line::dout)); }

bool ChainModel::input(chip::Input which, std::uint64_t t_ns) const
{
    const bool fresh = t_ns >= dout_changed_at_ && t_ns - dout_changed_at_ >= adapter_.input_lag_ns;
    return reads(which, fresh ? level(Line::dout) : dout_before_);
}

bool ChainModel::reads(chip::Input which, bool dout) const
{
    if (which == chip::Input::none)
        return false;
    if (which == chip::Input::cts && adapter_.cts_always_set)
        return true;
    const bool high = which == dout_wired_ && dout;
    return high != adapter_.inverted_inputs;
}

void ChainModel::record(Line line, bool on, std::uint64_t t_ns)
{
    if (line == Line::dout && on != levels_[line]) {
        dout_before_ = levels_[line];
        dout_changed_at_ = t_ns;
    }
    levels_[line] = on;
    events_.push_back({t_ns, line, on});
    keep_newest(events_);
}

// Another adapter puts the lines at rest out at its own levels: the pins change with
// it, though the chips are not clocked by the swap.
void ChainModel::set_adapter(const Adapter& adapter)
{
    if (adapter.inverted_outputs != adapter_.inverted_outputs) {
        for (Line line : chip::outputs)
            record(line, !level(line), events_.empty() ? 0 : events_.back().t_ns);
        forget_lengths();
    }
    adapter_ = adapter;
    ++revision_;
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

// Lines at rest as the adapter puts them out (high on TTL), no break pending; DOUT
// shows what the last module powered up with.
void ChainModel::power_cycled()
{
    levels_ = {};
    for (Line line : chip::outputs)
        levels_[line] = adapter_.inverted_outputs;
    levels_[Line::dout] = chips_.last_dout();
    dout_before_ = levels_[Line::dout];
    dout_changed_at_ = 0;
    break_set_ = false;
    din_ends_ = no_end;
    forget_lengths();
}

void ChainModel::forget_lengths()
{
    rose_at_.fill(no_end);
    fell_at_.fill(no_end);
    set_at_.fill(no_end);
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
