#pragma once
// What a chain command touches: the port's three outputs and the clock that times
// them. A failed line call ends the command at once (PortFailed); a stop asked for
// from elsewhere ends it at the next word boundary (Stopped), where the chips hold
// only whole words.
#include "chip/lines.h"
#include "chip/hookup.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace port {
class Port;
}  // namespace port
namespace timing {
class Clock;
}

namespace chain {

struct PortFailed : std::runtime_error {
    PortFailed() : std::runtime_error("a port line call failed") {}
};

struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped at a word boundary") {}
};

// How far the running command has got, and the request to stop it. Written by the
// command, read and stopped from any thread.
class Progress {
public:
    void plan(std::uint64_t words) { planned_ += words; }
    void word_done() { ++done_; }
    std::uint64_t planned() const { return planned_; }
    std::uint64_t done() const { return done_; }

    void request_stop() { stop_ = true; }
    bool stop_requested() const { return stop_; }

private:
    std::atomic<std::uint64_t> planned_ = 0;
    std::atomic<std::uint64_t> done_ = 0;
    std::atomic<bool> stop_ = false;
};

class Link {
public:
    // A virtual chain behind the port is told the timing in force, so that its rule
    // checker holds the pulses to it.
    Link(port::Port& port, timing::Clock& clock, Progress* progress = nullptr, const chip::Hookup& hookup = {});

    // The chip's pins, each on the port line the wiring gives it; each throws
    // PortFailed when the call fails. `on` is the port line's state: CLK and LOAD
    // pulses are set then cleared in either level preset (one rising edge at the chip
    // either way), while din() takes the data bit and sets its line so that the chip
    // sees that bit under the levels in force.
    void clk(bool on);
    void din(bool bit);
    // DIN's line cleared, its rest whatever the levels make of it.
    void rest_din();
    // LOAD on TXD is one character: a set sends it (the whole pulse), a clear has
    // nothing left to do.
    void load(bool on);
    // The last module's DOUT as the chip puts it out, read once where the wiring has it.
    bool dout();
    void wait_ms(double ms);
    // One of the port's inputs, read once and turned as the levels say the input is;
    // throws PortFailed when the read fails.
    bool input(chip::Input which);

    // The command will send this many more words.
    void plan_words(std::uint64_t words);
    // A word has gone out whole; throws Stopped when a stop was asked for.
    void end_of_word();
    // For a command that waits between words (a scroll's steps) and must stop there too.
    bool stop_requested() const { return progress_ && progress_->stop_requested(); }

    // Every line at rest, whatever the port says: for the way out of a command that
    // failed or was stopped.
    void rest_lines() noexcept;

    port::Port& port() const { return port_; }
    Progress* progress() const { return progress_; }
    timing::Clock& clock() const { return clock_; }
    const chip::Hookup& hookup() const { return hookup_; }
    const chip::Wiring& wiring() const { return hookup_.wiring; }
    const chip::Levels& levels() const { return hookup_.levels; }
    const chip::PulseTiming& timing() const { return hookup_.timing; }

private:
    port::Port& port_;
    timing::Clock& clock_;
    Progress* progress_;
    chip::Hookup hookup_;
};

enum class Outcome {
    done,         // the command ran to its end
    port_failed,  // a line call failed; nothing more was sent
    stopped,      // stopped at a word boundary
};

// Runs one command on the link. However it ends, the lines are left at rest: a command
// that ran to its end rests them itself, one that failed or stopped is rested here.
Outcome run(Link& link, const std::function<void(Link&)>& command);

}  // namespace chain
