#include "sim/vcd.h"

namespace sim {
namespace {

// One-character identifier codes; printable ASCII other than space is allowed.
char code_of(Line line)
{
    switch (line) {
    case Line::dtr: return 'c';
    case Line::txd: return 'd';
    case Line::rts: return 'l';
    }
    return '?';
}

std::uint64_t ticks_after(std::uint64_t t_ns, std::uint64_t origin_ns)
{
    if (t_ns <= origin_ns)
        return 0;
    return (t_ns - origin_ns + vcd_tick_ns / 2) / vcd_tick_ns;
}

}  // namespace

std::string vcd_text(std::span<const LineEvent> events, LineLevels initial, std::uint64_t origin_ns)
{
    std::string out;
    out.reserve(512 + events.size() * 12);
    out += "$version bodosvit $end\n"
           "$comment MAX7219 chain on a serial port: CLK = DTR, DIN = TXD (break), LOAD = RTS $end\n"
           "$timescale 1 us $end\n"
           "$scope module chain $end\n"
           "$var wire 1 c CLK_DTR $end\n"
           "$var wire 1 d DIN_TXD $end\n"
           "$var wire 1 l LOAD_RTS $end\n"
           "$upscope $end\n"
           "$enddefinitions $end\n";

    bool levels[3] = {initial.dtr, initial.rts, initial.txd};
    out += "#0\n$dumpvars\n";
    for (Line line : {Line::dtr, Line::txd, Line::rts}) {
        out += levels[static_cast<int>(line)] ? '1' : '0';
        out += code_of(line);
        out += '\n';
    }
    out += "$end\n";

    std::uint64_t last = 0;
    for (const LineEvent& event : events) {
        bool& level = levels[static_cast<int>(event.line)];
        if (level == event.level)
            continue;
        level = event.level;
        std::uint64_t when = ticks_after(event.t_ns, origin_ns);
        if (when <= last)
            when = last + 1;
        out += '#';
        out += std::to_string(when);
        out += '\n';
        out += event.level ? '1' : '0';
        out += code_of(event.line);
        out += '\n';
        last = when;
    }
    out += '#';
    out += std::to_string(last + 1'000'000 / vcd_tick_ns);
    out += '\n';
    return out;
}

}  // namespace sim
