#include "chain/self_test.h"

#include "chain/commands.h"
#include "chain/module_commands.h"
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

class Tester {
public:
    Tester(Link& link, SelfTestReport& report, Progress* watch)
        : link_(link), clock_(link.clock()), report_(report), watch_(watch),
          max_modules_(static_cast<std::size_t>(report.settings.max_modules)),
          lead_(bits_per_module * max_modules_), pattern_end_(lead_ + self_test_pattern().size())
    {
    }

    // True when the test ran to its end, false when break was refused.
    bool run();
    void summarise(bool complete);

private:
    bool expected(std::size_t k) const
    {
        return k >= lead_ && k < pattern_end_ && self_test_pattern()[k - lead_];
    }
    // The bit that went in on edge k, as read back: valid once the length is known.
    bool decoded(std::size_t k) const { return (reads_[k + bits_per_module * modules_ - 1] != 0) != baseline_; }
    std::size_t decoded_end() const { return reads_.size() + 1 - bits_per_module * modules_; }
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

    void plan(std::uint64_t groups);
    void end_of_group();
    void bit();
    void set_din(bool one);
    void observe();
    bool finished();
    void classify();

    Link& link_;
    timing::Clock& clock_;
    SelfTestReport& report_;
    Progress* watch_;
    const std::size_t max_modules_;
    const std::size_t lead_;         // zeros that clear the chain: after them DOUT shows only what the test sent
    const std::size_t pattern_end_;  // the pattern follows, then zeros until it is out

    std::vector<std::uint8_t> reads_;
    std::vector<double> set_ms_;   // when DIN was set for each bit
    std::vector<double> rise_ms_;  // when CLK rose for each bit
    std::array<std::vector<double>, 3> samples_;
    double start_ms_ = 0;
    double last_set_ms_ = 0;
    std::uint64_t planned_ = 0;
    std::uint64_t groups_ = 0;

    bool baseline_ = false;  // the input's level once the chain holds only the test's zeros
    std::optional<std::size_t> quiet_from_;  // the first bit clocked settle_ms after the last set
    std::optional<std::size_t> first_change_;
    std::size_t modules_ = 0;  // from where the first change came: 0 when not found
};

void Tester::plan(std::uint64_t groups)
{
    planned_ += groups;
    link_.plan_words(groups);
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
    link_.end_of_word();
}

bool Tester::run()
{
    start_ms_ = now();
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

// One bit at the link's timing: CLK set for a pulse, then clear for as long again before
// the input is read, since a USB adapter reports its inputs only as often as it polls
// them and a read straight after the falling edge may still show the bit before.
void Tester::bit()
{
    const bool one = expected(reads_.size());
    set_din(one);
    timed(chip::Line::clk, [&] { link_.clk(true); });
    rise_ms_.push_back(now());
    link_.wait_ms(held_ms(link_.timing()));
    timed(chip::Line::clk, [&] { link_.clk(false); });
    link_.wait_ms(held_ms(link_.timing()));
    if (!quiet_from_ && rise_ms_.back() - last_set_ms_ >= settle_ms)
        quiet_from_ = rise_ms_.size() - 1;
    reads_.push_back(link_.input(report_.settings.input) ? 1 : 0);
    observe();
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
        if (!one || !port.set(link_.wiring().din, false) || !port.input(report_.settings.input))
            throw;
        report_.din = DinBreak::refused;
        report_.echo = Echo::no_data;
        throw BreakRefused{};
    }
    if (one) {
        report_.break_accepted = true;
        last_set_ms_ = set_ms_.back();
        quiet_from_.reset();
    }
}

void Tester::observe()
{
    const std::size_t i = reads_.size() - 1;
    if (i + 1 == lead_) {
        baseline_ = reads_[i] != 0;
    } else if (i >= lead_ && !first_change_ && (reads_[i] != 0) != baseline_) {
        first_change_ = i;
        // The pattern's first 1 went in on edge lead_ and is out after 16·N − 1 more.
        const std::size_t delay = i + 1 - lead_;
        if (delay % bits_per_module == 0 && delay / bits_per_module <= max_modules_)
            modules_ = delay / bits_per_module;
    }
}

bool Tester::finished()
{
    const std::size_t sent = reads_.size();
    if (modules_ > 0) {
        // Done once the pattern is out and DIN is seen back at 0 after it: no set follows,
        // so from there on the chain fills with zeros.
        const std::size_t k = decoded_end() - 1;
        if (k >= pattern_end_ && !decoded(k))
            return true;
    }
    if (sent < pattern_end_ + bits_per_module * max_modules_)
        return false;
    if (modules_ > 0)
        return now() - last_set_ms_ >= give_up_ms;
    return quiet_from_ && sent - *quiet_from_ >= bits_per_module * max_modules_;
}

// Compares what came back with what was sent. A break that ends by itself keeps every
// run's leading edge and cuts its tail; one that runs on keeps the leading edges and
// fills the zeros after them. Any other difference is not the sequence at all.
void Tester::classify()
{
    const std::size_t end = decoded_end();
    bool edges_kept = true;
    std::optional<std::size_t> first_cut;
    std::optional<std::size_t> first_smear;
    for (std::size_t k = lead_; k < end; ++k) {
        const bool e = expected(k);
        const bool d = decoded(k);
        const bool e_rose = e && !expected(k - 1);
        const bool d_rose = d && !decoded(k - 1);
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
    report_.modules = static_cast<int>(modules_);
    report_.inverted = baseline_;
    if (first_smear) {
        std::size_t from = *first_smear;
        while (decoded(from - 1))
            --from;
        std::size_t last = *first_smear;
        while (last + 1 < end && decoded(last + 1))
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
    report_.nominal_bit_ms = 2 * held_ms(link_.timing());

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

    if (complete) {
        if (modules_ > 0)
            classify();
        else if (first_change_)
            report_.echo = Echo::garbled;
        else
            report_.echo = baseline_ ? Echo::stuck_high : Echo::stuck_low;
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

}  // namespace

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
    if (!link.port().is_open())
        return;
    Tester tester(link, report, watch);
    bool complete = false;
    try {
        complete = tester.run();
    } catch (...) {
        tester.summarise(false);
        throw;
    }
    tester.summarise(complete);
}

}  // namespace chain
