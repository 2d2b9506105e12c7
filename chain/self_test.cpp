#include "chain/self_test.h"

#include "chain/commands.h"
#include "chain/module_commands.h"
#include "chain/park_words.h"
#include "chip/registers.h"
#include "port/port.h"
#include "timing/clock.h"
#include "timing/stepping_counter.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace chain {
namespace {

constexpr std::size_t group_bits = 16;  // progress and stops go by 16-bit groups, as words do
constexpr std::size_t bits_per_module = 16;

// Where nothing came back to show when DIN has dropped again, a break that runs on by
// itself (one slow character, about 200 ms) is taken to have ended this long after the
// last set; the test then clocks zeros through the longest chain before it ends.
constexpr double settle_ms = 250.0;
// A DOUT that is still up this long after the last set is not coming down.
constexpr double give_up_ms = 2000.0;
// Inputs read through a USB adapter can lag a line change by a poll of its interrupt
// endpoint (1 ms) and the control transfer that reads them: at the timing the panel has
// always used each read waits this long. A shorter timing waits a pulse, so that it is
// proven or refused as it will run.
constexpr double input_settle_ms = 3.0;
double input_settle(const chip::PulseTiming& timing)
{
    return timing == chip::original_timing ? input_settle_ms : held_ms(timing);
}

// 1 then 0; a stretch without repeats; the long run; a few bits to end on.
constexpr std::string_view pattern_text = "10"
                                          "110100111000101100100001111010"
                                          "111111111111111111111111111111111111111111111111"
                                          "0100110001000000";

std::size_t line_index(chip::Line line)
{
    for (std::size_t i = 0; i < chip::outputs.size(); ++i)
        if (chip::outputs[i] == line)
            return i;
    return 0;
}

LineFigures figures_of(std::vector<double> samples)
{
    LineFigures figures;
    figures.calls = samples.size();
    if (samples.empty())
        return figures;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    figures.median_ms = samples.size() % 2 != 0 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
    figures.worst_ms = samples.back();
    return figures;
}

// A device that only counts the calls made on it; with a counter that jumps a second at
// every read every wait ends at once: a command's line calls without its time.
class CountingDevice final : public port::LineDevice {
public:
    explicit CountingDevice(std::array<std::uint64_t, 3>& calls) : calls_(calls) {}
    bool set_dtr(bool) override { return count(chip::Line::clk); }
    bool set_rts(bool) override { return count(chip::Line::load); }
    bool set_break(bool) override { return count(chip::Line::din); }
    std::optional<std::uint32_t> modem_status() override { return 0u; }
    bool send_zero_byte(std::uint32_t) override { return count(chip::Line::load); }

private:
    bool count(chip::Line line)
    {
        ++calls_[line_index(line)];
        return true;
    }
    std::array<std::uint64_t, 3>& calls_;
};

std::array<std::uint64_t, 3> calls_of(const chip::Hookup& hookup, const std::function<void(Link&)>& command)
{
    std::array<std::uint64_t, 3> calls{};
    timing::SteppingCounter counter(1000, 1000, 1000);
    timing::Clock clock(counter);
    port::Port port(counter, nullptr);
    port::Opened opened;
    opened.device = std::make_unique<CountingDevice>(calls);
    opened.handle = 1;
    port.open_device(std::move(opened));
    clock.timer_init();
    Link link(port, clock, nullptr, hookup);
    command(link);
    port.com_close();
    return calls;
}

std::vector<CommandFigures> estimate(const std::array<LineFigures, 3>& lines, int modules, const chip::Hookup& hookup)
{
    const double byte_ms = 8 * pulse_ms(hookup.timing) + byte_gap_ms_at(hookup.timing);
    const double word_ms = word_ms_at(hookup.timing);
    const double load_ms = pulse_ms(hookup.timing);
    const auto n = static_cast<std::uint64_t>(modules);
    struct Plan {
        PanelCommand command;
        double nominal_ms;
        std::function<void(Link&)> run;
    };
    const Plan plans[] = {
        {PanelCommand::word, word_ms, [](Link& l) { broadcast(l, chip::reg::shutdown, 1, 1); }},
        {PanelCommand::display_on, word_ms * static_cast<double>(n), [n](Link& l) { broadcast(l, chip::reg::shutdown, 1, n); }},
        {PanelCommand::blank_digits, word_ms * 8 * static_cast<double>(n), [n](Link& l) { clear_digits(l, n); }},
        // The word and a No-Op for every other module, one load, one No-Op after it.
        {PanelCommand::confirm, byte_ms * static_cast<double>(2 * (n + 1)) + load_ms,
         [n](Link& l) { write_module(l, n, n, Word{chip::reg::shutdown, 1}); }},
    };
    std::vector<CommandFigures> figures;
    for (const auto& plan : plans) {
        const auto calls = calls_of(hookup, plan.run);
        double expected = plan.nominal_ms;
        for (std::size_t i = 0; i < calls.size(); ++i)
            expected += static_cast<double>(calls[i]) * lines[i].median_ms;
        figures.push_back({plan.command, modules, plan.nominal_ms, expected});
    }
    return figures;
}

struct BreakRefused {};

// What one input read, bit by bit: while CLK was held set, and after it was cleared.
struct Trace {
    chip::Input input = chip::Input::none;
    std::vector<std::uint8_t> held;
    std::vector<std::uint8_t> cleared;
    bool baseline = false;  // the input's level once the chain holds only the test's zeros
    std::optional<std::size_t> first_change;
    std::size_t modules = 0;    // from where the first change came: 0 when not found
    bool clk_inverted = false;  // DOUT moved while CLK was held set

    // The input after the chips' falling edge that followed rising edge k: read after the
    // port cleared CLK, or, where the adapter turns CLK over, while the next bit held it set.
    bool read(std::size_t k) const { return (clk_inverted ? held[k + 1] : cleared[k]) != 0; }
    std::size_t reads() const
    {
        if (!clk_inverted)
            return cleared.size();
        return held.empty() ? 0 : held.size() - 1;
    }
};

constexpr std::array<chip::Input, 4> all_inputs = {chip::Input::cts, chip::Input::dsr, chip::Input::dcd,
                                                   chip::Input::ri};

// The bits Port::modem_inputs gives each input.
int input_bit(chip::Input input)
{
    switch (input) {
    case chip::Input::cts: return 1;
    case chip::Input::dsr: return 2;
    case chip::Input::ri: return 4;
    case chip::Input::dcd: return 8;
    case chip::Input::none: break;
    }
    return 0;
}

class Tester {
public:
    Tester(Link& link, Link& outer, SelfTestReport& report, Progress* watch)
        : link_(link), outer_(outer), clock_(link.clock()), report_(report), watch_(watch),
          max_modules_(static_cast<std::size_t>(report.settings.max_modules)),
          lead_(bits_per_module * max_modules_ + 1), pattern_end_(lead_ + self_test_pattern().size())
    {
        traces_.emplace_back().input = report.settings.input;
        for (chip::Input input : all_inputs)
            if (input != report.settings.input)
                traces_.emplace_back().input = input;
    }

    // True when the test ran to its end, false when break was refused.
    bool run();
    void summarise(bool complete);

private:
    bool expected(std::size_t k) const
    {
        return k >= lead_ && k < pattern_end_ && self_test_pattern()[k - lead_];
    }
    // The trace the sequence came back on, the tested input's first; none when it came
    // back on none.
    const Trace* found() const
    {
        for (const Trace& trace : traces_)
            if (trace.modules > 0)
                return &trace;
        return nullptr;
    }
    // The bit that went in on edge k, as `trace` read it back: valid once the length is known.
    static bool decoded(const Trace& trace, std::size_t k)
    {
        return trace.read(k + bits_per_module * trace.modules - 1) != trace.baseline;
    }
    static std::size_t decoded_end(const Trace& trace) { return trace.reads() + 1 - bits_per_module * trace.modules; }
    double now() { return clock_.timer_ms(); }

    // A call the port had no need to make (the line already where it was asked to be)
    // is no sample of the adapter's call time.
    template <class Call> void timed(chip::Line line, Call call)
    {
        const double from = now();
        const std::uint64_t calls = link_.port().line_calls();
        const auto sample = [&] {
            if (link_.port().line_calls() != calls)
                samples_[line_index(line)].push_back(now() - from);
        };
        try {
            call();
        } catch (...) {
            sample();
            throw;
        }
        sample();
    }

    bool break_refused();
    void plan(std::uint64_t groups);
    void end_of_group();
    void bit();
    void set_din(bool one);
    void read_inputs(bool reading);
    void observe(Trace& trace);
    bool finished();
    void classify(const Trace& trace);

    Link& link_;   // the lines, under the settings this run tries
    Link& outer_;  // the command's own: its progress and stops
    timing::Clock& clock_;
    SelfTestReport& report_;
    Progress* watch_;
    const std::size_t max_modules_;
    // Zeros that clear the chain: after them DOUT shows only what the test sent, also
    // where the chips see the falling CLK edge a clock later (an adapter that turns CLK over).
    const std::size_t lead_;
    const std::size_t pattern_end_;  // the pattern follows, then zeros until it is out

    std::vector<Trace> traces_;  // the input tested first, then the others
    std::vector<double> set_ms_;   // when DIN was set for each bit
    std::vector<double> rise_ms_;  // when CLK rose for each bit
    std::array<std::vector<double>, 3> samples_;
    double start_ms_ = 0;
    double last_set_ms_ = 0;
    std::uint64_t planned_ = 0;
    std::uint64_t groups_ = 0;
    std::optional<std::size_t> quiet_from_;  // the first bit clocked settle_ms after the last set
};

void Tester::plan(std::uint64_t groups)
{
    planned_ += groups;
    outer_.plan_words(groups);
    if (watch_)
        watch_->plan(groups);
}

void Tester::end_of_group()
{
    ++groups_;
    if (watch_) {
        watch_->word_done();
        if (watch_->stop_requested())
            throw Stopped();
    }
    outer_.end_of_word();
}

// Break set once before any clock: an adapter that refuses it leaves the chain as it was,
// rather than full of whatever TXD's rest shifts in. One that sends it as a slow character
// has it ended before the lead starts.
bool Tester::break_refused()
{
    if (link_.wiring().din != chip::Output::txd)
        return false;
    port::Port& port = link_.port();
    if (port.set(chip::Output::txd, true)) {
        report_.break_accepted = true;
        if (!port.set(chip::Output::txd, false))
            throw PortFailed();
        link_.wait_ms(settle_ms);
        report_.nominal_ms += settle_ms;
        return false;
    }
    if (!port.set(chip::Output::txd, false) || !port.input(report_.settings.input))
        throw PortFailed();
    report_.din = DinBreak::refused;
    report_.echo = Echo::no_data;
    return true;
}

bool Tester::run()
{
    start_ms_ = now();
    if (break_refused())
        return false;
    plan(2 * max_modules_ + self_test_pattern().size() / group_bits);
    link_.clk(false);
    try {
        do {
            if (groups_ == planned_)
                plan(1);
            for (std::size_t byte = 0; byte < group_bits / 8; ++byte) {
                timed(chip::Line::load, [&] { link_.load(false); });
                for (int k = 0; k < 8; ++k)
                    bit();
            }
            end_of_group();
        } while (!finished());
    } catch (const BreakRefused&) {
        link_.clk(false);
        link_.load(false);
        return false;
    }
    link_.rest_din();
    link_.clk(false);
    link_.load(false);
    return true;
}

// One bit at the link's timing. From the lead's last bit on, the inputs are read while
// CLK is held set and again after it is cleared, each after the input's settling time
// (a USB adapter reports its inputs only as often as it polls them); before it only
// zeros go in and nothing is worth reading.
void Tester::bit()
{
    const std::size_t i = rise_ms_.size();
    const bool reading = i + 1 >= lead_;
    set_din(expected(i));
    timed(chip::Line::clk, [&] { link_.clk(true); });
    rise_ms_.push_back(now());
    const double pulse = held_ms(link_.timing());
    const double settle = input_settle(link_.timing());
    const double held = reading ? std::max(pulse, settle) : pulse;
    link_.wait_ms(held);
    report_.nominal_ms += held;
    read_inputs(reading);
    timed(chip::Line::clk, [&] { link_.clk(false); });
    if (!quiet_from_ && rise_ms_.back() - last_set_ms_ >= settle_ms)
        quiet_from_ = rise_ms_.size() - 1;
    const double cleared = reading ? settle : pulse;
    link_.wait_ms(cleared);
    report_.nominal_ms += cleared;
    read_inputs(reading);
    for (Trace& trace : traces_)
        observe(trace);
}

// Every input at once; the one tested read on its own too, so that a failed read ends
// the test as any failed line call does.
void Tester::read_inputs(bool reading)
{
    const bool held = traces_.front().held.size() == traces_.front().cleared.size();
    int status = 0;
    if (reading) {
        const bool tested = link_.input(traces_.front().input);
        status = link_.port().modem_inputs();
        const int bit = input_bit(traces_.front().input);
        status = tested != link_.levels().input_inverted() ? status | bit : status & ~bit;
    }
    for (Trace& trace : traces_) {
        const bool set = (status & input_bit(trace.input)) != 0;
        (held ? trace.held : trace.cleared).push_back(reading && set != link_.levels().input_inverted() ? 1 : 0);
    }
}

// A set of break the port refuses is the adapter's answer when the port is still there:
// it clears break and reads its inputs. Otherwise the port has failed.
void Tester::set_din(bool one)
{
    set_ms_.push_back(now());
    try {
        timed(chip::Line::din, [&] { link_.din(one); });
    } catch (const PortFailed&) {
        port::Port& port = link_.port();
        const bool break_set = one != link_.levels().din_inverted();
        if (link_.wiring().din != chip::Output::txd || !break_set || !port.set(link_.wiring().din, false) ||
            !port.input(report_.settings.input))
            throw;
        report_.din = DinBreak::refused;
        report_.echo = Echo::no_data;
        throw BreakRefused{};
    }
    if (link_.wiring().din == chip::Output::txd && one != link_.levels().din_inverted())
        report_.break_accepted = true;
    if (one) {
        last_set_ms_ = set_ms_.back();
        quiet_from_.reset();
    }
}

// The first change after the lead: after the falling edge CLK's clear makes, or, on an
// adapter that turns CLK over, already while CLK was held set.
void Tester::observe(Trace& trace)
{
    const std::size_t i = trace.cleared.size() - 1;
    if (i + 1 == lead_) {
        trace.baseline = trace.cleared[i] != 0;
        return;
    }
    if (i < lead_ || trace.first_change)
        return;
    std::size_t delay = 0;
    if ((trace.held[i] != 0) != trace.baseline) {
        trace.clk_inverted = true;
        trace.first_change = i - 1;
        delay = i - lead_;
    } else if ((trace.cleared[i] != 0) != trace.baseline) {
        trace.first_change = i;
        delay = i + 1 - lead_;
    } else {
        return;
    }
    // The pattern's first 1 went in on edge lead_ and is out after 16·N − 1 more.
    if (delay > 0 && delay % bits_per_module == 0 && delay / bits_per_module <= max_modules_)
        trace.modules = delay / bits_per_module;
}

bool Tester::finished()
{
    const std::size_t sent = rise_ms_.size();
    if (const Trace* trace = found()) {
        // Done once the pattern is out and DIN is seen back at 0 after it: no set follows,
        // so from there on the chain fills with zeros. A bit that went in give_up_ms after
        // the last set and still came back 1 says DIN is not coming down.
        const std::size_t end = decoded_end(*trace);
        if (end == 0 || end - 1 < pattern_end_)
            return false;
        return !decoded(*trace, end - 1) || rise_ms_[end - 1] - last_set_ms_ >= give_up_ms;
    }
    if (sent < pattern_end_ + bits_per_module * max_modules_)
        return false;
    return quiet_from_ && sent - *quiet_from_ >= bits_per_module * max_modules_;
}

// Compares what came back with what was sent. A break that ends by itself keeps every
// run's leading edge and cuts its tail; one that runs on keeps the leading edges and
// fills the zeros after them. Any other difference is not the sequence at all.
void Tester::classify(const Trace& trace)
{
    const std::size_t end = decoded_end(trace);
    bool edges_kept = true;
    std::optional<std::size_t> first_cut;
    std::optional<std::size_t> first_smear;
    for (std::size_t k = lead_; k < end; ++k) {
        const bool e = expected(k);
        const bool d = decoded(trace, k);
        const bool e_rose = e && !expected(k - 1);
        const bool d_rose = d && !decoded(trace, k - 1);
        if ((d_rose && !e_rose) || (e_rose && !d))
            edges_kept = false;
        if (e && !d && !first_cut)
            first_cut = k;
        if (d && !e && !first_smear)
            first_smear = k;
    }
    if (!edges_kept) {
        report_.echo = Echo::garbled;
        return;
    }
    report_.echo = Echo::found;
    report_.modules = static_cast<int>(trace.modules);
    report_.inverted = trace.baseline;
    report_.clk_inverted = trace.clk_inverted;
    if (first_smear) {
        std::size_t from = *first_smear;
        while (decoded(trace, from - 1))
            --from;
        std::size_t last = *first_smear;
        while (last + 1 < end && decoded(trace, last + 1))
            ++last;
        report_.din = DinBreak::smeared;
        report_.break_from_ms = rise_ms_[last] - set_ms_[from];
        report_.break_to_ms = (last + 1 < end ? rise_ms_[last + 1] : now()) - set_ms_[from];
    } else if (first_cut) {
        std::size_t from = *first_cut;
        while (expected(from - 1))
            --from;
        report_.din = DinBreak::cut_short;
        report_.break_from_ms = rise_ms_[*first_cut - 1] - set_ms_[from];
        report_.break_to_ms = rise_ms_[*first_cut] - set_ms_[from];
    } else {
        report_.din = DinBreak::held;
    }
}

void Tester::summarise(bool complete)
{
    for (std::size_t i = 0; i < samples_.size(); ++i)
        report_.lines[i] = figures_of(samples_[i]);
    report_.bits = rise_ms_.size();
    report_.duration_ms = now() - start_ms_;
    if (rise_ms_.size() > 1)
        report_.bit_ms = (rise_ms_.back() - rise_ms_.front()) / static_cast<double>(rise_ms_.size() - 1);

    // The longest run of ones, as long as it took on this adapter.
    const auto& pattern = self_test_pattern();
    std::size_t run_from = 0;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (!pattern[k])
            continue;
        if (k == 0 || !pattern[k - 1])
            run_from = k;
        const std::size_t last = lead_ + k;
        if (last < rise_ms_.size())
            report_.longest_run_ms = std::max(report_.longest_run_ms, rise_ms_[last] - set_ms_[lead_ + run_from]);
    }

    const Trace& tested = traces_.front();
    if (complete) {
        if (tested.modules > 0)
            classify(tested);
        else if (tested.first_change)
            report_.echo = Echo::garbled;
        else
            report_.echo = tested.baseline ? Echo::stuck_high : Echo::stuck_low;
        if (report_.echo == Echo::stuck_high || report_.echo == Echo::stuck_low)
            report_.input_always_set = tested.baseline != link_.levels().input_inverted();
        if (const Trace* other = found(); other && other != &tested)
            report_.echo_elsewhere = other->input;
    }
    if (report_.lines[0].calls > 0) {
        int modules = 1;
        if (report_.echo == Echo::found)
            modules = report_.modules;
        else if (report_.settings.expected_modules > 0)
            modules = report_.settings.expected_modules;
        report_.commands = estimate(report_.lines, modules, link_.hookup());
    }
}

// One run of the test on `lines`, its progress and stops counted on `outer`.
void run_once(Link& lines, Link& outer, SelfTestReport& report, Progress* watch)
{
    Tester tester(lines, outer, report, watch);
    bool complete = false;
    try {
        complete = tester.run();
    } catch (...) {
        tester.summarise(false);
        throw;
    }
    tester.summarise(complete);
}

// The levels under which a sequence that came back as `found` says it would come back
// straight: a set line low at the chip where CLK came turned over, and the input turned
// as far as it still needs. Whether DIN alone is turned over as well only a latch can
// tell; the presets' own DIN is taken.
chip::Levels levels_for(const chip::Levels& tried, const SelfTestReport& found)
{
    chip::Levels levels;
    levels.preset = found.clk_inverted ? chip::LevelPreset::ttl : chip::LevelPreset::rs232;
    levels.invert_input = (found.inverted != tried.din_inverted()) != tried.input_inverted();
    return levels;
}

// A short run under `hookup`, as long as the chain found (the longest looked for when
// none was); a second one where the first tells other levels (the sequence found on
// another input, or by RTS). The last run's report.
SelfTestReport prove(Link& outer, chip::Hookup& hookup, const SelfTestReport& report, int modules, Progress* watch)
{
    SelfTestReport check;
    for (int attempt = 0; attempt < 2; ++attempt) {
        check = SelfTestReport{};
        check.settings = report.settings;
        check.settings.input = hookup.wiring.dout;
        if (modules > 0)
            check.settings.max_modules = modules;
        check.hookup = hookup;
        Link lines(outer.port(), outer.clock(), nullptr, hookup);
        run_once(lines, outer, check, watch);
        if (check.echo != Echo::found || check.settings_work())
            break;
        const chip::Levels levels = levels_for(hookup.levels, check);
        const bool again = levels != hookup.levels && check.din == DinBreak::held;
        hookup.levels = levels;
        check.hookup = hookup;
        modules = check.modules;
        if (!again)
            break;
    }
    return check;
}

// RTS tried as DIN, as the wiring without break has it, when nothing came back with DIN
// on TXD (a changing input says DIN is where the settings have it). On a chain wired the
// standard way RTS is LOAD: TXD is held where the levels in force put a 0 at DIN, if
// break can be set, so that what LOAD latches there is No-Ops. Where break is refused,
// TXD's rest fills such a chain, with ones on a TTL adapter: that chain latches the
// display test, as it would at the next open anyway.
SelfTestReport try_no_break(Link& outer, const SelfTestReport& report, Progress* watch)
{
    SelfTestReport probed;
    probed.settings = report.settings;
    probed.hookup = report.hookup;
    probed.hookup.wiring = chip::wiring_of(chip::WiringKind::no_break, report.hookup.wiring.dout);
    port::Port& port = outer.port();
    const bool hold_txd = report.break_accepted && report.hookup.levels.din_inverted();
    if (hold_txd && !port.set(chip::Output::txd, true))
        throw PortFailed();
    Link lines(port, outer.clock(), nullptr, probed.hookup);
    run_once(lines, outer, probed, watch);
    if (hold_txd && !port.set(chip::Output::txd, false))
        throw PortFailed();
    return probed;
}

// What to change when the settings in force do not work, proven where the wires allow.
// The chain's length as the proof found it; 0 without one.
int look_for_settings(Link& outer, SelfTestReport& report, Progress* watch)
{
    if (report.echo == Echo::not_run || report.settings_work())
        return 0;
    const chip::Hookup& tried = report.hookup;
    std::optional<chip::Hookup> candidate;
    int modules = report.modules;
    bool input_always_set = report.input_always_set;
    bool break_fails = report.din == DinBreak::refused || report.din == DinBreak::cut_short ||
                       report.din == DinBreak::smeared;
    if (report.echo == Echo::found) {
        candidate = tried;
        candidate->levels = levels_for(tried.levels, report);
    } else if (report.echo_elsewhere != chip::Input::none) {
        candidate = tried;
        candidate->wiring.dout = report.echo_elsewhere;
    } else if (report.echo == Echo::garbled) {
        // Under the other levels a break sent as one slow character turns from what
        // garbles every bit into ones smeared over a few: the sequence comes back.
        candidate = tried;
        candidate->levels.preset =
            tried.levels.preset == chip::LevelPreset::ttl ? chip::LevelPreset::rs232 : chip::LevelPreset::ttl;
    } else if (chip::kind_of(tried.wiring) == chip::WiringKind::standard) {
        report.tried_no_break = true;
        const SelfTestReport probed = try_no_break(outer, report, watch);
        report.input_always_set = report.input_always_set || probed.input_always_set;
        input_always_set = report.input_always_set;
        if (report.lines[0].calls == 0) {  // refused before any clock: the adapter's figures are the probe's
            report.lines = probed.lines;
            report.commands = probed.commands;
        }
        if (probed.echo == Echo::found) {
            candidate = probed.hookup;
            candidate->levels = levels_for(probed.hookup.levels, probed);
            modules = probed.modules;
        } else if (probed.echo_elsewhere != chip::Input::none) {
            candidate = probed.hookup;
            candidate->wiring.dout = probed.echo_elsewhere;
        }
    }
    if (candidate && !(break_fails && chip::kind_of(candidate->wiring) == chip::WiringKind::standard)) {
        const SelfTestReport check = prove(outer, *candidate, report, modules, watch);
        if (check.settings_work()) {
            report.works_with = candidate;
            return check.modules;
        }
        // Found, but DIN did not hold: the levels are known, the wires must move.
        if (check.echo == Echo::found)
            break_fails = true;
    }
    // Nothing works as wired: what to set once the wires are moved.
    chip::Hookup moved = candidate.value_or(tried);
    bool move = false;
    if (break_fails && chip::kind_of(moved.wiring) == chip::WiringKind::standard) {
        moved.wiring = chip::wiring_of(chip::WiringKind::no_break, moved.wiring.dout);
        move = true;
    }
    if (input_always_set && moved.wiring.dout == chip::Input::cts) {
        moved.wiring.dout = chip::Input::dsr;
        move = true;
    }
    if (move)
        report.after_rewiring = moved;
    return 0;
}

// Harmless words in every shift register, under the settings that drive the chain. Where
// DIN was not seen to carry a single 1 (break refused or smeared, or nothing came back),
// the test's own zeros stay: a smeared 1 would fill the chain with ones.
void park_after(Link& outer, const SelfTestReport& report, int proven_modules)
{
    const chip::Hookup hookup = report.works_with.value_or(report.hookup);
    if (!report.works_with && report.din != DinBreak::held && report.din != DinBreak::cut_short)
        return;
    const int modules = std::max({report.modules, proven_modules, report.settings.expected_modules});
    Link lines(outer.port(), outer.clock(), nullptr, hookup);
    park_words(lines, static_cast<std::uint64_t>(modules));
}

}  // namespace

bool SelfTestReport::settings_work() const
{
    return echo == Echo::found && din == DinBreak::held && clk_inverted == hookup.levels.din_inverted();
}

std::string recommended_options(const SelfTestReport& report)
{
    const std::optional<chip::Hookup>& to = report.works_with ? report.works_with : report.after_rewiring;
    if (!to)
        return "";
    const chip::Hookup& from = report.hookup;
    std::string options;
    if (to->levels.preset != from.levels.preset)
        options.append(" --levels ").append(chip::preset_name(to->levels.preset));
    if (to->levels.invert_din != from.levels.invert_din || to->levels.invert_input != from.levels.invert_input)
        options.append(" --invert ").append(chip::inversion_text(to->levels));
    if (chip::kind_of(to->wiring) != chip::kind_of(from.wiring))
        options.append(" --wiring ").append(chip::wiring_name(chip::kind_of(to->wiring)));
    if (to->wiring.dout != from.wiring.dout) {
        options.append(" --input ");
        for (char c : chip::input_name(to->wiring.dout))
            options += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return options.empty() ? options : options.substr(1);
}

const std::vector<bool>& self_test_pattern()
{
    static const std::vector<bool> pattern = [] {
        std::vector<bool> bits;
        for (char c : pattern_text)
            bits.push_back(c == '1');
        return bits;
    }();
    return pattern;
}

std::size_t self_test_longest_run()
{
    std::size_t longest = 0;
    std::size_t run = 0;
    for (bool bit : self_test_pattern()) {
        run = bit ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

void self_test(Link& link, const SelfTestSettings& settings, SelfTestReport& report, Progress* watch)
{
    report = SelfTestReport{};
    report.settings = settings;
    report.settings.max_modules = std::clamp(settings.max_modules, 1, max_test_modules);
    report.settings.expected_modules = std::max(settings.expected_modules, 0);
    report.hookup = link.hookup();
    report.hookup.wiring.dout = report.settings.input;
    if (!link.port().is_open())
        return;
    Link lines(link.port(), link.clock(), nullptr, report.hookup);
    int proven_modules = 0;
    try {
        run_once(lines, link, report, watch);
        proven_modules = look_for_settings(link, report, watch);
    } catch (const Stopped&) {
        park_after(link, report, proven_modules);
        throw;
    }
    park_after(link, report, proven_modules);
}

}  // namespace chain
