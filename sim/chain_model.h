#pragma once
// A chain of MAX7219 modules behind a virtual port: it takes the three line levels,
// records every line call with its time, feeds the chips, remembers what each LOAD
// latched, and notes every breach of the protocol's rules. The last module's DOUT is
// recorded too, and can be wired back to one of the port's inputs; the adapter in
// between may bend what the chips see and what the port reads (sim/adapter.h).
// The model is not guarded: threads share it only through sim::VirtualChain, which
// keeps the lock.
#include "chip/hookup.h"
#include "chip/lines.h"
#include "sim/adapter.h"
#include "sim/max7219.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using chip::Line;
using chip::LineLevels;

struct LineEvent {
    std::uint64_t t_ns;
    Line line;
    bool level;
};

struct LatchedWords {
    std::uint64_t t_ns;
    std::vector<std::uint16_t> words;  // what module 1, 2, … took
};

// The rules of the chips' serial interface that a driver can break.
enum class Rule : std::uint8_t {
    din_changed_during_clk,  // DIN changed while CLK was high
    load_rose_during_clk,    // LOAD rose while CLK was high
    clk_rose_during_load,    // CLK rose while LOAD was high
    // Pulses shorter than the timing in force asks for, as the port drives them.
    clk_pulse_short,   // CLK set for less than the pulse length in force
    load_pulse_short,  // LOAD set for less than the pulse length in force
    // Too short for the chip whatever the timing, at its pins (data sheet: CLK high and
    // low at least 50 ns, a clock period at least 100 ns, a LOAD pulse at least 50 ns).
    clk_high_too_short,
    clk_low_too_short,
    clk_period_too_short,
    load_too_short,
};

struct Violation {
    std::uint64_t t_ns;
    Rule rule;
};

// "DIN changed while CLK was high" and the like.
std::string describe(const Violation& violation);
// The rule in the panel's language: "DIN se změnil, když byl CLK nahoře" and the like.
std::string_view rule_text_czech(Rule rule);

// The shortest lengths the chip takes at its pins.
inline constexpr std::uint64_t chip_clk_high_ns = 50;
inline constexpr std::uint64_t chip_clk_low_ns = 50;
inline constexpr std::uint64_t chip_clk_period_ns = 100;
inline constexpr std::uint64_t chip_load_ns = 50;

class ChainModel {
public:
    // The record keeps the newest events; older ones are dropped past this size.
    static constexpr std::size_t record_limit = 1u << 20;
    // The longest chain a virtual port can have.
    static constexpr int max_modules = 64;

    explicit ChainModel(int modules);

    int modules() const { return chips_.modules(); }

    // Port side. One open at a time, like a real port. With the system's edges on,
    // opening raises DTR and RTS, as Linux and Windows do when a serial port opens, and
    // closing drops them; otherwise the lines stay as they were.
    bool open(std::uint64_t t_ns);
    void close(std::uint64_t t_ns = 0);
    bool is_open() const { return open_; }
    // One call on a port output, set or cleared; the wires take it to the pin they go
    // to. False, with nothing changed, once the adapter is unplugged or when the adapter
    // refuses it (break on an adapter without one). What the adapter did by itself since
    // the last call is applied first.
    bool drive(chip::Output line, bool set, std::uint64_t t_ns);
    // The same, naming the port line by the pin the standard wiring gives it: CLK is
    // DTR, DIN is TXD's break, LOAD is RTS.
    bool drive(Line line, bool set, std::uint64_t t_ns);
    // One 0x00 character on TXD: at the break level from `start_ns` (its start bit) to
    // `end_ns` (its stop bit), one pulse on whichever pin TXD is wired to. False, with
    // nothing changed, once the adapter is unplugged.
    bool send_character(std::uint64_t start_ns, std::uint64_t end_ns);
    // Which port output each of CLK, DIN and LOAD is soldered to (the standard wiring
    // unless changed). Kept across power cycles; a change takes effect from the next call.
    void set_wires(chip::WiringKind wires) { wires_ = wires; }
    // Whether open and close move DTR and RTS as the system does (off unless set: a model
    // driven call by call has no system around it). Kept across power cycles.
    void set_system_edges(bool on) { system_edges_ = on; }
    bool system_edges() const { return system_edges_; }
    chip::WiringKind wires() const { return wires_; }
    // The level on each of the chips' pins: what the adapter puts out on CLK, DIN and
    // LOAD, and the last module's DOUT (it changes on the falling CLK edge).
    bool level(Line line) const { return levels_[line]; }
    const LineLevels& levels() const { return levels_; }
    // Applies what the adapter does by itself up to `t_ns` (a break that ends on its
    // own), with its own time in the record. Times handed in never go backwards.
    void settle(std::uint64_t t_ns);

    // The adapter between port and chain; a new one takes effect from the next call
    // (a break pulse already running keeps its end). Kept across power cycles.
    void set_adapter(const Adapter& adapter);
    const Adapter& adapter() const { return adapter_; }
    // The input the last module's DOUT is wired to (CTS unless changed; none leaves it
    // open). Kept across power cycles.
    void set_dout_wired(chip::Input input) { dout_wired_ = input; }
    chip::Input dout_wired() const { return dout_wired_; }
    // What the port reads on an input: DOUT where it is wired, low where nothing is,
    // turned over by an adapter with inverted inputs; CTS always set on an adapter that
    // cannot carry it. False for Input::none.
    bool input(chip::Input input) const;
    // The same read at `t_ns` through the adapter's input lag: DOUT as it was that long
    // before, so a read too soon after a falling CLK edge still shows the old bit.
    bool input(chip::Input input, std::uint64_t t_ns) const;
    // The pulse length the driver means to keep (none unless told: a model driven call
    // by call keeps only the chip's own minimums); a CLK or LOAD pulse set for less is
    // noted. A LOAD pulse made by a character is as long
    // as the port's rate makes it and is held only to the chip's own minimum.
    void set_timing_in_force(const chip::PulseTiming& timing) { timing_ = timing; }
    const chip::PulseTiming& timing_in_force() const { return timing_; }
    // Successful line calls since the record was last cleared: the record also holds
    // DOUT's changes and the adapter's own, so it is not a count of calls.
    std::uint64_t line_calls() const { return line_calls_; }

    // Fault injection: after `calls` more successful line calls every call fails,
    // as when a USB adapter is pulled; replug() brings it back.
    void unplug_after(std::uint64_t calls);
    void replug();
    bool unplugged() const { return calls_left_ == 0; }

    // Power cycle: chips power up, lines low, record cleared, adapter plugged in.
    void reset(PowerUp mode = PowerUp::datasheet, std::uint32_t seed = 1);
    // A power cycle with another number of modules, 1 .. max_modules.
    void rewire(int modules, PowerUp mode = PowerUp::datasheet, std::uint32_t seed = 1);
    // The chips as they were kept while no program drove them (as read from a saved
    // state), in place of a power-up: lines low, record cleared, adapter plugged in.
    // Up to max_modules of them are taken.
    void restore(const ChipChain& chips);
    void clear_record();

    const std::vector<LineEvent>& events() const { return events_; }
    const std::vector<LatchedWords>& latches() const { return latches_; }
    const std::vector<Violation>& violations() const { return violations_; }
    const ChipChain& chips() const { return chips_; }
    ChipChain& chips() { return chips_; }
    // Bumped on every change, so a viewer knows when to redraw.
    std::uint64_t revision() const { return revision_; }

private:
    // The rules are the driver's discipline, judged as the port drives the lines: a set
    // line is "high" whatever level the adapter gives it at the pins.
    bool port_view(Line pin) const { return level(pin) != adapter_.inverted_outputs; }
    Line pin_of(chip::Output line) const;
    // A port line set or cleared as the adapter puts it out, reaching its pin at `t_ns`.
    void apply(Line pin, bool set, std::uint64_t t_ns, bool by_character = false);
    void check_lengths(Line pin, bool level_after, bool set, bool by_character, std::uint64_t t_ns);
    void forget_lengths();
    bool reads(chip::Input input, bool dout) const;
    void note(Rule rule, std::uint64_t t_ns);
    void record(Line line, bool on, std::uint64_t t_ns);
    bool adapter_puts_out(bool break_set, std::uint64_t t_ns);
    void power_cycled();
    template <class T> static void keep_newest(std::vector<T>& record);

    static constexpr std::uint64_t no_end = UINT64_MAX;

    ChipChain chips_;
    bool open_ = false;
    LineLevels levels_;
    Adapter adapter_;
    chip::Input dout_wired_ = chip::Input::cts;
    chip::WiringKind wires_ = chip::WiringKind::standard;
    bool system_edges_ = false;
    bool break_set_ = false;           // as the port last asked
    std::uint64_t din_ends_ = no_end;  // when TXD leaves break by itself, if it will
    chip::PulseTiming timing_ = chip::fastest_timing;
    // For the length rules, by pin: when it last rose and fell at the pin, and when the
    // port last set it; no_end while not seen since the lines were last at rest.
    std::array<std::uint64_t, 4> rose_at_{no_end, no_end, no_end, no_end};
    std::array<std::uint64_t, 4> fell_at_{no_end, no_end, no_end, no_end};
    std::array<std::uint64_t, 4> set_at_{no_end, no_end, no_end, no_end};
    // DOUT before its last change, and when that was, for an adapter's input lag.
    bool dout_before_ = false;
    std::uint64_t dout_changed_at_ = 0;
    std::uint64_t line_calls_ = 0;
    std::uint64_t calls_left_ = UINT64_MAX;
    std::uint64_t revision_ = 0;
    std::vector<LineEvent> events_;
    std::vector<LatchedWords> latches_;
    std::vector<std::uint16_t> spare_words_;  // where the next LOAD's words go
    std::vector<Violation> violations_;
};

}  // namespace sim
