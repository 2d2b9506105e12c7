#pragma once
// The chip's serial pins and the port lines that carry them, in the order the waveform
// strip and a saved VCD show them. The last module's DOUT comes back on one of the
// port's inputs when it is wired for the chain test.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace chip {

enum class Line : std::uint8_t { clk, din, load, dout };
inline constexpr std::size_t line_count = 4;

// The modem input the last module's DOUT is wired to, if any.
enum class Input : std::uint8_t { none, cts, dsr, dcd, ri };

struct LineInfo {
    Line line;
    std::string_view pin;        // the chip's
    std::string_view port_line;  // the port's; for DOUT, the input it is wired to by default
    char vcd_code;               // one printable character identifies it in a VCD
    bool output;                 // driven by the port
};

inline constexpr std::array<LineInfo, line_count> lines = {{
    {Line::clk, "CLK", "DTR", 'c', true},
    {Line::din, "DIN", "TXD", 'd', true},
    {Line::load, "LOAD", "RTS", 'l', true},
    {Line::dout, "DOUT", "CTS", 'o', false},
}};

constexpr std::size_t index_of(Line line) { return static_cast<std::size_t>(line); }
constexpr const LineInfo& info(Line line) { return lines[index_of(line)]; }

// The three lines the port drives, in strip order.
inline constexpr std::array<Line, 3> outputs = {Line::clk, Line::din, Line::load};

constexpr std::string_view input_name(Input input)
{
    switch (input) {
    case Input::cts: return "CTS";
    case Input::dsr: return "DSR";
    case Input::dcd: return "DCD";
    case Input::ri: return "RI";
    case Input::none: break;
    }
    return "";
}

// The input a command line names: "cts", "dsr", "dcd", "ri" in either case, or
// "none" for a DOUT wired nowhere.
constexpr std::optional<Input> input_named(std::string_view name)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto same = [&](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (lower(a[i]) != lower(b[i]))
                return false;
        return true;
    };
    if (same(name, "none"))
        return Input::none;
    for (Input input : {Input::cts, Input::dsr, Input::dcd, Input::ri})
        if (same(name, input_name(input)))
            return input;
    return std::nullopt;
}

// The port line a chip line is carried on, given where DOUT is wired.
constexpr std::string_view port_line_of(Line line, Input wired = Input::cts)
{
    return line == Line::dout ? input_name(wired) : info(line).port_line;
}

// The level of every line at one moment, indexed by Line.
struct LineLevels {
    std::array<bool, line_count> level{};
    bool& operator[](Line line) { return level[index_of(line)]; }
    bool operator[](Line line) const { return level[index_of(line)]; }
    bool operator==(const LineLevels&) const = default;
};

static_assert(info(Line::load).pin == "LOAD" && info(Line::dout).vcd_code == 'o');
static_assert(input_named("dsr") == Input::dsr && input_named("RI") == Input::ri &&
              input_named("none") == Input::none && !input_named("") && !input_named("ctsx"));

}  // namespace chip
