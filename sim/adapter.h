#pragma once
// How the serial adapter between the port and a virtual chain behaves: the adapters
// people actually have, and each of their quirks alone. The chain applies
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
    bool inverted_outputs = false;  // a set DTR or RTS, and break, are low at the pins (TTL levels)
    bool cts_always_set = false;    // CTS reads set whatever is on it (CDC-ACM cannot carry it)
    // The inputs as last polled: a USB adapter reports them with its periodic status, so
    // a read shows the input as it was this long ago.
    std::uint64_t input_lag_ns = 0;

    bool operator==(const Adapter&) const = default;
};

// The adapters the chain window and the command line offer.
// An adapter without quirks, the five kinds of chip people own, then each quirk alone.
enum class AdapterKind : std::uint8_t {
    ideal,
    rs232,         // a motherboard port behind clamps: fast calls, break held
    ttl,           // an FT232R or CP2102 module: every line inverted, break held
    ch340,         // TTL; its driver fakes break with one 200 ms character
    pl2303_clone,  // TTL; break refused
    cdc_acm,       // TTL; break refused, CTS always reads set
    slow_lines,
    short_break,
    slow_break,
    no_break,
    inverted,
};

inline constexpr std::array<AdapterKind, 11> adapter_kinds = {
    AdapterKind::ideal,      AdapterKind::rs232,      AdapterKind::ttl,         AdapterKind::ch340,
    AdapterKind::pl2303_clone, AdapterKind::cdc_acm,  AdapterKind::slow_lines,  AdapterKind::short_break,
    AdapterKind::slow_break, AdapterKind::no_break,   AdapterKind::inverted,
};

// A USB control transfer; a motherboard UART's register write through the driver; a USB
// adapter's status poll; a driver that ends break by itself; one NUL at about 46 baud.
inline constexpr std::uint64_t slow_line_call_ns = 1'000'000;
inline constexpr std::uint64_t uart_line_call_ns = 5'000;
// How often a USB adapter reports its inputs.
inline constexpr std::uint64_t usb_poll_ns = 1'000'000;
inline constexpr std::uint64_t short_break_ns = 20'000'000;
inline constexpr std::uint64_t break_character_ns = 200'000'000;

constexpr Adapter adapter_of(AdapterKind kind)
{
    Adapter adapter;
    const auto ttl_module = [&adapter] {
        adapter.line_call_ns = slow_line_call_ns;
        adapter.input_lag_ns = usb_poll_ns;
        adapter.inverted_inputs = true;
        adapter.inverted_outputs = true;
    };
    switch (kind) {
    case AdapterKind::rs232: adapter.line_call_ns = uart_line_call_ns; break;
    case AdapterKind::ttl: ttl_module(); break;
    case AdapterKind::ch340:
        ttl_module();
        adapter.break_mode = BreakMode::one_character;
        adapter.break_ns = break_character_ns;
        break;
    case AdapterKind::pl2303_clone:
        ttl_module();
        adapter.break_mode = BreakMode::refused;
        break;
    case AdapterKind::cdc_acm:
        ttl_module();
        adapter.break_mode = BreakMode::refused;
        adapter.cts_always_set = true;
        break;
    case AdapterKind::ideal: break;
    case AdapterKind::slow_lines:  // a USB adapter's timing alone: its calls and its poll
        adapter.line_call_ns = slow_line_call_ns;
        adapter.input_lag_ns = usb_poll_ns;
        break;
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

// As the command line spells it: "ideal", "rs232", "ttl", "ch340", "pl2303-clone",
// "cdc-acm", "slow", "short-break", "slow-break", "no-break", "inverted".
constexpr std::string_view adapter_name(AdapterKind kind)
{
    switch (kind) {
    case AdapterKind::rs232: return "rs232";
    case AdapterKind::ttl: return "ttl";
    case AdapterKind::ch340: return "ch340";
    case AdapterKind::pl2303_clone: return "pl2303-clone";
    case AdapterKind::cdc_acm: return "cdc-acm";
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
    case AdapterKind::rs232: return "RS-232 na základní desce";
    case AdapterKind::ttl: return "USB-UART TTL (FT232R, CP2102)";
    case AdapterKind::ch340: return "CH340 (break jako znak 200 ms)";
    case AdapterKind::pl2303_clone: return "klon PL2303 (odmítne break)";
    case AdapterKind::cdc_acm: return "CDC-ACM (CTS stále nastaven, bez breaku)";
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
