#pragma once
// How the chain is hooked to a serial port: which port line carries each of the chip's
// serial pins (the wiring), what level a set line has at the chip (the levels), and how
// long the pulses and gaps are (the timing). The program and the virtual chain both
// speak these values; the settings store and the command line spell them.
#include "chip/lines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chip {

// The port's outputs; TXD is driven through the break condition, or, carrying LOAD,
// by one character.
enum class Output : std::uint8_t { dtr, rts, txd };

constexpr std::string_view output_name(Output line)
{
    switch (line) {
    case Output::dtr: return "DTR";
    case Output::rts: return "RTS";
    case Output::txd: return "TXD";
    }
    return "";
}

struct Wiring {
    Output clk = Output::dtr;
    Output din = Output::txd;
    Output load = Output::rts;  // on TXD: one 0x00 character is one LOAD pulse
    Input dout = Input::cts;    // where the last module's DOUT comes back

    bool operator==(const Wiring&) const = default;
};

// DTR = CLK, TXD in break = DIN, RTS = LOAD, DOUT on CTS.
inline constexpr Wiring standard_wiring{};
// For adapters that cannot hold break: DTR = CLK, RTS = DIN, a character on TXD = LOAD.
inline constexpr Wiring no_break_wiring{Output::dtr, Output::rts, Output::txd, Input::cts};

// The strip, the VCD and the texts name the standard wiring's lines from chip::lines.
static_assert(output_name(standard_wiring.clk) == info(Line::clk).port_line &&
              output_name(standard_wiring.din) == info(Line::din).port_line &&
              output_name(standard_wiring.load) == info(Line::load).port_line &&
              input_name(standard_wiring.dout) == info(Line::dout).port_line);

// The two wirings by name, whatever input DOUT comes back on.
enum class WiringKind : std::uint8_t { standard, no_break };

constexpr Wiring wiring_of(WiringKind kind, Input dout)
{
    Wiring wiring = kind == WiringKind::no_break ? no_break_wiring : standard_wiring;
    wiring.dout = dout;
    return wiring;
}

constexpr WiringKind kind_of(const Wiring& wiring)
{
    return wiring.load == Output::txd ? WiringKind::no_break : WiringKind::standard;
}

// As the command line and the settings file spell them: "standard", "no-break".
constexpr std::string_view wiring_name(WiringKind kind)
{
    return kind == WiringKind::no_break ? "no-break" : "standard";
}

constexpr std::optional<WiringKind> wiring_named(std::string_view name)
{
    if (name == "standard")
        return WiringKind::standard;
    if (name == "no-break")
        return WiringKind::no_break;
    return std::nullopt;
}

// What a set line is at the chip. RS-232: a set DTR or RTS is high, break is high, an
// input reads set when high. TTL (a USB-UART module): every one of these is the other
// way round. The line calls stay the same in both; what DIN carries and how the input is
// read follow the levels, and CLK and LOAD give one rising edge per pulse either way.
enum class LevelPreset : std::uint8_t { rs232, ttl };

struct Levels {
    LevelPreset preset = LevelPreset::rs232;
    bool invert_din = false;    // an odd level shifter on DIN alone
    bool invert_input = false;  // an odd level shifter on the input alone

    // DIN is low at the chip while its port line is set.
    constexpr bool din_inverted() const { return (preset == LevelPreset::ttl) != invert_din; }
    // The input reads set while DOUT is low.
    constexpr bool input_inverted() const { return (preset == LevelPreset::ttl) != invert_input; }
    // CLK and LOAD are low at the chip while their port lines are set.
    constexpr bool outputs_inverted() const { return preset == LevelPreset::ttl; }

    bool operator==(const Levels&) const = default;
};

// "rs232", "ttl".
constexpr std::string_view preset_name(LevelPreset preset)
{
    return preset == LevelPreset::ttl ? "ttl" : "rs232";
}

constexpr std::optional<LevelPreset> preset_named(std::string_view name)
{
    if (name == "rs232")
        return LevelPreset::rs232;
    if (name == "ttl")
        return LevelPreset::ttl;
    return std::nullopt;
}

// The inversions on their own as --invert spells them: "din", "input", "din,input";
// "none" when neither.
inline std::string inversion_text(const Levels& levels)
{
    if (levels.invert_din && levels.invert_input)
        return "din,input";
    if (levels.invert_din)
        return "din";
    return levels.invert_input ? "input" : "none";
}

// Reads that text into `levels`' two inversions; false, with `levels` untouched, for
// anything else (an unknown word, a word twice, an empty item).
inline bool read_inversion(std::string_view text, Levels& levels)
{
    if (text == "none") {
        levels.invert_din = levels.invert_input = false;
        return true;
    }
    bool din = false;
    bool input = false;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        bool& seen = item == "din" ? din : input;
        if ((item != "din" && item != "input") || seen)
            return false;
        seen = true;
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    levels.invert_din = din;
    levels.invert_input = input;
    return true;
}

// The levels whole, as the settings file keeps them: the preset, then "/" and the
// inversions when there are any ("rs232", "ttl/din", "ttl/din,input").
inline std::string levels_text(const Levels& levels)
{
    std::string text(preset_name(levels.preset));
    if (levels.invert_din || levels.invert_input)
        text.append("/").append(inversion_text(levels));
    return text;
}

inline bool read_levels(std::string_view text, Levels& levels)
{
    const std::size_t slash = text.find('/');
    const auto preset = preset_named(text.substr(0, slash));
    Levels read;
    if (!preset || (slash != std::string_view::npos && !read_inversion(text.substr(slash + 1), read)))
        return false;
    read.preset = *preset;
    levels = read;
    return true;
}

// How long the chips are given: each CLK and LOAD pulse, and the gap after each byte.
// Microseconds; 0 waits for nothing beyond the line calls themselves.
struct PulseTiming {
    std::uint32_t pulse_us = 1000;
    std::uint32_t gap_us = 10000;

    double pulse_ms() const { return pulse_us / 1000.0; }
    double gap_ms() const { return gap_us / 1000.0; }
    bool operator==(const PulseTiming&) const = default;
};

// 1 ms pulses and 10 ms gaps: the timing the panel has always used.
inline constexpr PulseTiming original_timing{};
// No wait at all: the line calls alone set the pace.
inline constexpr PulseTiming fastest_timing{0, 0};
// Longer waits than these are typing errors, not timings.
inline constexpr std::uint32_t longest_timing_us = 1'000'000;

// "original", "fastest", or "PULSE_US,GAP_US" ("250,2000").
inline std::string timing_text(const PulseTiming& timing)
{
    if (timing == original_timing)
        return "original";
    if (timing == fastest_timing)
        return "fastest";
    return std::to_string(timing.pulse_us) + "," + std::to_string(timing.gap_us);
}

// Reads "original", "fastest", "PULSE_US" (the gap keeps its length) or
// "PULSE_US,GAP_US" into `timing`; false, with `timing` untouched, for anything else,
// a length over longest_timing_us among it.
inline bool read_timing(std::string_view text, PulseTiming& timing)
{
    if (text == "original" || text == "fastest") {
        timing = text == "original" ? original_timing : fastest_timing;
        return true;
    }
    const auto number = [](std::string_view digits, std::uint32_t& value) {
        if (digits.empty() || digits.size() > 7)
            return false;
        std::uint32_t read = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            read = read * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (read > longest_timing_us)
            return false;
        value = read;
        return true;
    };
    PulseTiming read = timing;
    const std::size_t comma = text.find(',');
    if (!number(text.substr(0, comma), read.pulse_us))
        return false;
    if (comma != std::string_view::npos && !number(text.substr(comma + 1), read.gap_us))
        return false;
    timing = read;
    return true;
}

// Everything about how one port drives its chain.
struct Hookup {
    Wiring wiring;
    Levels levels;
    PulseTiming timing;

    bool operator==(const Hookup&) const = default;
};

}  // namespace chip
