#pragma once
// Reading a virtual chain's record the way a logic analyser would: pulses and the
// level of each line at the end.
#include "sim/virtual_chain.h"

#include <cstdint>
#include <vector>

namespace testing_support {

struct Pulse {
    std::uint64_t rise_ns;
    std::uint64_t fall_ns;
    std::uint64_t length() const { return fall_ns - rise_ns; }
};

// High pulses of one line, from each rising edge to the next falling edge.
inline std::vector<Pulse> pulses(const std::vector<sim::LineEvent>& events, sim::Line line)
{
    std::vector<Pulse> found;
    bool high = false;
    std::uint64_t rose = 0;
    for (const auto& event : events) {
        if (event.line != line)
            continue;
        if (event.level && !high)
            rose = event.t_ns;
        else if (!event.level && high)
            found.push_back({rose, event.t_ns});
        high = event.level;
    }
    return found;
}

// DIN sampled at every rising CLK edge: the bits the chips took.
inline std::vector<bool> clocked_bits(const std::vector<sim::LineEvent>& events)
{
    std::vector<bool> bits;
    bool din = false;
    bool clk = false;
    for (const auto& event : events) {
        if (event.line == sim::Line::din)
            din = event.level;
        if (event.line == sim::Line::clk) {
            if (event.level && !clk)
                bits.push_back(din);
            clk = event.level;
        }
    }
    return bits;
}

// The CLK rising edges before each LOAD pulse (since the one before it), and last those
// after the last pulse; empty when the record holds no LOAD pulse. A record trimmed at
// its front (a long command) cuts only the first count short: the rest still tell
// whether every word went out whole.
inline std::vector<std::size_t> clocks_between_loads(const std::vector<sim::LineEvent>& events)
{
    std::vector<std::size_t> counts;
    std::size_t clocks = 0;
    bool clk = false;
    bool load = false;
    for (const auto& event : events) {
        if (event.line == sim::Line::clk) {
            if (event.level && !clk)
                ++clocks;
            clk = event.level;
        } else if (event.line == sim::Line::load) {
            if (event.level && !load) {
                counts.push_back(clocks);
                clocks = 0;
            }
            load = event.level;
        }
    }
    if (!counts.empty())
        counts.push_back(clocks);
    return counts;
}

// Words of `bits` each, every one latched: what a command that stopped at a word
// boundary leaves in the record, however much of its front was trimmed.
inline bool whole_counts(const std::vector<std::size_t>& counts, std::size_t bits)
{
    if (counts.size() < 2 || counts.front() > bits || counts.back() != 0)
        return false;
    for (std::size_t i = 1; i + 1 < counts.size(); ++i)
        if (counts[i] != bits)
            return false;
    return true;
}

inline bool whole_words(const std::vector<sim::LineEvent>& events, std::size_t bits = 16)
{
    return whole_counts(clocks_between_loads(events), bits);
}

// As whole_words, for a record that may end with the port let go: the words parked in
// the chain then follow the last load, whole words and at least `parked` of them.
inline bool whole_words_then_parked(const std::vector<sim::LineEvent>& events, std::size_t parked = 8,
                                    std::size_t bits = 16)
{
    auto counts = clocks_between_loads(events);
    if (!counts.empty() && counts.back() >= parked * bits && counts.back() % bits == 0)
        counts.back() = 0;
    return whole_counts(counts, bits);
}

// Events on the lines the port drives: the record also holds DOUT's changes. (With an
// adapter that drops DIN by itself, those drops are counted too.)
inline std::size_t output_events(const std::vector<sim::LineEvent>& events)
{
    std::size_t count = 0;
    for (const auto& event : events)
        if (event.line != sim::Line::dout)
            ++count;
    return count;
}

inline bool all_at_rest(const sim::VirtualChain& chain)
{
    return !chain.level(sim::Line::clk) && !chain.level(sim::Line::load) && !chain.level(sim::Line::din);
}

}  // namespace testing_support
