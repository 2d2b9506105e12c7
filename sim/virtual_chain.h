#pragma once
// A chain of MAX7219 modules behind a virtual port: it takes the three line levels,
// records every line call with its time, feeds the chips, remembers what each LOAD
// latched, and notes every breach of the protocol's rules.
// A chain is not guarded on its own: where one thread drives it and another looks at
// it, both hold mutex() around every call (the virtual port does for its calls).
#include "chip/lines.h"
#include "sim/max7219.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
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
};

struct Violation {
    std::uint64_t t_ns;
    Rule rule;
};

// "DIN changed while CLK was high" and the like.
std::string describe(const Violation& violation);

class VirtualChain {
public:
    // The record keeps the newest events; older ones are dropped past this size.
    static constexpr std::size_t record_limit = 1u << 20;
    // The longest chain a virtual port can have.
    static constexpr int max_modules = 64;

    explicit VirtualChain(int modules);

    int modules() const { return chips_.modules(); }
    std::mutex& mutex() const { return mutex_; }

    // Port side. One open at a time, like a real port; opening leaves the lines at rest.
    bool open(std::uint64_t t_ns);
    void close();
    bool is_open() const { return open_; }
    // One call on an output line; false, with nothing changed, once the adapter is
    // unplugged.
    bool drive(Line line, bool level, std::uint64_t t_ns);
    bool level(Line line) const { return levels_[line]; }
    const LineLevels& levels() const { return levels_; }

    // Fault injection: after `calls` more successful line calls every call fails,
    // as when a USB adapter is pulled; replug() brings it back.
    void unplug_after(std::uint64_t calls);
    void replug();
    bool unplugged() const { return calls_left_ == 0; }

    // Power cycle: chips power up, lines low, record cleared, adapter plugged in.
    void reset(PowerUp mode = PowerUp::datasheet, std::uint32_t seed = 1);
    // A power cycle with another number of modules, 1 .. max_modules.
    void rewire(int modules, PowerUp mode = PowerUp::datasheet, std::uint32_t seed = 1);
    void clear_record();

    const std::vector<LineEvent>& events() const { return events_; }
    const std::vector<LatchedWords>& latches() const { return latches_; }
    const std::vector<Violation>& violations() const { return violations_; }
    const ChipChain& chips() const { return chips_; }
    ChipChain& chips() { return chips_; }
    // Bumped on every change, so a viewer knows when to redraw.
    std::uint64_t revision() const { return revision_; }

private:
    void note(Rule rule, std::uint64_t t_ns);
    template <class T> static void keep_newest(std::vector<T>& record);

    mutable std::mutex mutex_;
    ChipChain chips_;
    bool open_ = false;
    LineLevels levels_;
    std::uint64_t calls_left_ = UINT64_MAX;
    std::uint64_t revision_ = 0;
    std::vector<LineEvent> events_;
    std::vector<LatchedWords> latches_;
    std::vector<std::uint16_t> spare_words_;  // where the next LOAD's words go
    std::vector<Violation> violations_;
};

// The chains behind "SIM1" .. "SIM9", each made on first use with n modules and kept as
// long as this bench lives, as modules stay powered while the port is closed. A chain
// can be rewired to another length afterwards.
class VirtualChains {
public:
    static constexpr int ports = 9;

    // The chain of port "SIMn"; null for any n outside 1..9.
    VirtualChain* chain(int n);

private:
    std::array<std::unique_ptr<VirtualChain>, ports> chains_;
};

}  // namespace sim
