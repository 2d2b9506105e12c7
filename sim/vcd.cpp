#include "sim/vcd.h"

#include <vector>

namespace sim {
namespace {

std::uint64_t ticks_after(std::uint64_t t_ns, std::uint64_t origin_ns)
{
    if (t_ns <= origin_ns)
        return 0;
    return (t_ns - origin_ns + vcd_tick_ns / 2) / vcd_tick_ns;
}

}  // namespace

std::string vcd_text(std::span<const LineEvent> events, LineLevels initial, std::uint64_t origin_ns,
                     chip::Input dout_wired)
{
    std::vector<Line> shown(chip::outputs.begin(), chip::outputs.end());
    if (dout_wired != chip::Input::none)
        shown.push_back(Line::dout);
    const auto is_shown = [&](Line line) { return line != Line::dout || dout_wired != chip::Input::none; };

    std::string out;
    out.reserve(512 + events.size() * 12);
    out += "$version bodosvit $end\n"
           "$comment MAX7219 chain on a serial port: CLK = DTR, DIN = TXD (break), LOAD = RTS $end\n"
           "$timescale 1 us $end\n"
           "$scope module chain $end\n";
    for (Line line : shown) {
        const auto& info = chip::info(line);
        out += "$var wire 1 ";
        out += info.vcd_code;
        out += ' ';
        out += info.pin;
        out += '_';
        out += chip::port_line_of(line, dout_wired);
        out += " $end\n";
    }
    out += "$upscope $end\n"
           "$enddefinitions $end\n";

    LineLevels levels = initial;
    out += "#0\n$dumpvars\n";
    for (Line line : shown) {
        out += levels[line] ? '1' : '0';
        out += chip::info(line).vcd_code;
        out += '\n';
    }
    out += "$end\n";

    std::uint64_t last = 0;
    for (const LineEvent& event : events) {
        if (!is_shown(event.line) || levels[event.line] == event.level)
            continue;
        levels[event.line] = event.level;
        std::uint64_t when = ticks_after(event.t_ns, origin_ns);
        if (when <= last)
            when = last + 1;
        out += '#';
        out += std::to_string(when);
        out += '\n';
        out += event.level ? '1' : '0';
        out += chip::info(event.line).vcd_code;
        out += '\n';
        last = when;
    }
    out += '#';
    out += std::to_string(last + 1'000'000 / vcd_tick_ns);
    out += '\n';
    return out;
}

}  // namespace sim
