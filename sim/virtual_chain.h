#pragma once
// A chain of MAX7219 modules behind a virtual port: it takes the three line levels,
// records every line call with its time, feeds the chips, remembers what each LOAD
// latched, and notes every breach of the protocol's rules.
#include "sim/max7219.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class Line : std::uint8_t { dtr, rts, txd };  // CLK, LOAD, DIN

struct LineEvent {
    std::uint64_t t_ns;
    Line line;
    bool level;
};

struct LatchedWords {
    std::uint64_t t_ns;
    std::vector<std::uint16_t> words;  // what module 1, 2, … took
};

class VirtualChain {
public:
    static constexpr int max_modules = 9;
    // The record keeps the newest events; older ones are dropped past this size.
    static constexpr std::size_t record_limit = 1u << 20;

    explicit VirtualChain(int modules);

    int modules() const { return chips_.modules(); }

    // Port side. One open at a time, like a real port; opening leaves the lines at rest.
    bool open(std::uint64_t t_ns);
    void close();
    bool is_open() const { return open_; }
    // One line call; false, with nothing changed, once the adapter is unplugged.
    bool drive(Line line, bool level, std::uint64_t t_ns);
    bool level(Line line) const { return levels_[static_cast<int>(line)]; }

    // Fault injection: after `calls` more successful line calls every call fails,
    // as when a USB adapter is pulled; replug() brings it back.
    void unplug_after(std::uint64_t calls);
    void replug();
    bool unplugged() const { return calls_left_ == 0; }

    // Power cycle: chips power up, lines low, record cleared, adapter plugged in.
    void reset(PowerUp mode = PowerUp::datasheet, std::uint32_t seed = 1);
    void clear_record();

    const std::vector<LineEvent>& events() const { return events_; }
    const std::vector<LatchedWords>& latches() const { return latches_; }
    const std::vector<std::string>& violations() const { return violations_; }
    const ChipChain& chips() const { return chips_; }
    ChipChain& chips() { return chips_; }
    // Bumped on every change, so a viewer knows when to redraw.
    std::uint64_t revision() const { return revision_; }

private:
    void note(std::string rule, std::uint64_t t_ns);
    template <class T> static void keep_newest(std::vector<T>& record);

    ChipChain chips_;
    bool open_ = false;
    bool levels_[3] = {false, false, false};
    std::uint64_t calls_left_ = UINT64_MAX;
    std::uint64_t revision_ = 0;
    std::vector<LineEvent> events_;
    std::vector<LatchedWords> latches_;
    std::vector<std::uint16_t> spare_words_;  // where the next LOAD's words go
    std::vector<std::string> violations_;
};

// The chain behind "SIMn" (n = 1..9), made on first use and kept for the program's
// life, as modules stay powered while the port is closed. Null for any other n.
VirtualChain* virtual_chain(int modules);
// The virtual chain whose port is open, if any.
VirtualChain* open_virtual_chain();

}  // namespace sim
