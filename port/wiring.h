#pragma once
// Which port line carries each of the chip's serial pins. Chain commands speak CLK,
// DIN, LOAD and DOUT; this value is the one place they meet DTR, RTS, TXD and the
// inputs. Another wiring of the same adapter is another value of it.
#include "chip/lines.h"

#include <cstdint>
#include <string_view>

namespace port {

// The port's outputs; TXD is driven through the break condition.
enum class Output : std::uint8_t { dtr, rts, txd };

struct Wiring {
    Output clk = Output::dtr;
    Output din = Output::txd;
    Output load = Output::rts;
    chip::Input dout = chip::Input::cts;  // where the last module's DOUT comes back

    bool operator==(const Wiring&) const = default;
};

// DTR = CLK, TXD in break = DIN, RTS = LOAD, DOUT on CTS.
inline constexpr Wiring standard_wiring{};

constexpr std::string_view output_name(Output line)
{
    switch (line) {
    case Output::dtr: return "DTR";
    case Output::rts: return "RTS";
    case Output::txd: return "TXD";
    }
    return "";
}

// The strip, the VCD and the texts name the standard wiring's lines from chip::lines.
static_assert(output_name(standard_wiring.clk) == chip::info(chip::Line::clk).port_line &&
              output_name(standard_wiring.din) == chip::info(chip::Line::din).port_line &&
              output_name(standard_wiring.load) == chip::info(chip::Line::load).port_line &&
              chip::input_name(standard_wiring.dout) == chip::info(chip::Line::dout).port_line);

}  // namespace port
