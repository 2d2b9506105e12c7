#pragma once
// How the serial adapter between the port and a virtual chain behaves: the quirks of the
// adapters people actually have, by what they do rather than by brand. The chain applies
// the break and input quirks itself (they decide what the chips see and what the port
// reads); the virtual port spends the time of a slow line call on its counter.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

// What setting TXD's break condition does to DIN.
enum class BreakMode : std::uint8_t {
    held,            // DIN follows the break condition exactly
    ends_by_itself,  // DIN drops after break_ns even while break is still set
    one_character,   // a set starts a pulse of break_ns that clearing cannot end early
    refused,         // setting break fails; clearing it succeeds
};

struct Adapter {
    std::uint64_t line_call_ns = 0;  // every line call blocks this long, then the line changes
    BreakMode break_mode = BreakMode::held;
    std::uint64_t break_ns = 0;    // ends_by_itself, one_character: how long DIN stays up by itself
    bool inverted_inputs = false;  // a high input reads as off (active-low inputs, inverting shifter)

    bool operator==(const Adapter&) const = default;
};

// The adapters the chain window and the command line offer.
enum class AdapterKind : std::uint8_t { ideal, slow_lines, short_break, slow_break, no_break, inverted };

inline constexpr std::array<AdapterKind, 6> adapter_kinds = {
    AdapterKind::ideal,      AdapterKind::slow_lines, AdapterKind::short_break,
    AdapterKind::slow_break, AdapterKind::no_break,   AdapterKind::inverted,
};

// A USB control transfer; a driver that ends break by itself; one NUL at about 46 baud.
inline constexpr std::uint64_t slow_line_call_ns = 1'000'000;
inline constexpr std::uint64_t short_break_ns = 20'000'000;
inline constexpr std::uint64_t break_character_ns = 200'000'000;

constexpr Adapter adapter_of(AdapterKind kind)
{
    Adapter adapter;
    switch (kind) {
    case AdapterKind::ideal: break;
    case AdapterKind::slow_lines: adapter.line_call_ns = slow_line_call_ns; break;
    case AdapterKind::short_break:
        adapter.break_mode = BreakMode::ends_by_itself;
        adapter.break_ns = short_break_ns;
        break;
    case AdapterKind::slow_break:
        adapter.break_mode = BreakMode::one_character;
        adapter.break_ns = break_character_ns;
        break;
    case AdapterKind::no_break: adapter.break_mode = BreakMode::refused; break;
    case AdapterKind::inverted: adapter.inverted_inputs = true; break;
    }
    return adapter;
}

// As the command line spells it: "ideal", "slow", "short-break", "slow-break",
// "no-break", "inverted".
constexpr std::string_view adapter_name(AdapterKind kind)
{
    switch (kind) {
    case AdapterKind::ideal: return "ideal";
    case AdapterKind::slow_lines: return "slow";
    case AdapterKind::short_break: return "short-break";
    case AdapterKind::slow_break: return "slow-break";
    case AdapterKind::no_break: return "no-break";
    case AdapterKind::inverted: return "inverted";
    }
    return "";
}

constexpr std::optional<AdapterKind> adapter_named(std::string_view name)
{
    for (AdapterKind kind : adapter_kinds)
        if (adapter_name(kind) == name)
            return kind;
    return std::nullopt;
}

// For a chooser, in the panel's language (UTF-8).
constexpr std::string_view adapter_label(AdapterKind kind)
{
    switch (kind) {
    case AdapterKind::ideal: return "ideální";
    case AdapterKind::slow_lines: return "pomalé linky (1 ms na změnu)";
    case AdapterKind::short_break: return "krátký break (sám skončí po 20 ms)";
    case AdapterKind::slow_break: return "break jako pomalý znak (200 ms)";
    case AdapterKind::no_break: return "bez breaku (odmítne ho)";
    case AdapterKind::inverted: return "obrácené vstupy";
    }
    return "";
}

}  // namespace sim
