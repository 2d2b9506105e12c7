#include "chain/link.h"

#include "port/port.h"
#include "sim/virtual_chain.h"
#include "timing/clock.h"

namespace chain {
namespace {

void check(bool succeeded)
{
    if (!succeeded)
        throw PortFailed();
}

}  // namespace

Link::Link(port::Port& port, timing::Clock& clock, Progress* progress, const chip::Hookup& hookup)
    : port_(port), clock_(clock), progress_(progress), hookup_(hookup)
{
    if (sim::VirtualChain* chain = port.virtual_chain())
        chain->set_timing_in_force(hookup.timing);
}

void Link::clk(bool on) { check(port_.set(wiring().clk, on)); }

void Link::din(bool bit) { check(port_.set(wiring().din, bit != levels().din_inverted())); }

void Link::rest_din() { check(port_.set(wiring().din, false)); }

void Link::load(bool on)
{
    if (wiring().load != chip::Output::txd)
        check(port_.set(wiring().load, on));
    else if (on)
        check(port_.send_character());
}

bool Link::dout() { return input(wiring().dout); }

void Link::wait_ms(double ms) { clock_.wait_ms(ms); }

bool Link::input(chip::Input which)
{
    const auto level = port_.input(which);
    check(level.has_value());
    return *level != levels().input_inverted();
}

void Link::plan_words(std::uint64_t words)
{
    if (progress_)
        progress_->plan(words);
}

void Link::end_of_word()
{
    if (!progress_)
        return;
    progress_->word_done();
    if (progress_->stop_requested())
        throw Stopped();
}

void Link::rest_lines() noexcept { port_.rest_lines(); }

Outcome run(Link& link, const std::function<void(Link&)>& command)
{
    try {
        command(link);
        return Outcome::done;
    } catch (const PortFailed&) {
        link.rest_lines();
        return Outcome::port_failed;
    } catch (const Stopped&) {
        link.rest_lines();
        return Outcome::stopped;
    }
}

}  // namespace chain
