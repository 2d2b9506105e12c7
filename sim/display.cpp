#include "sim/display.h"

#include <cstdio>

namespace sim {

ModuleDisplay display_of(const Max7219& chip)
{
    ModuleDisplay shown;
    if (chip.testing()) {
        shown.lit.fill(0xFF);
        shown.brightness = brightest;
        return shown;
    }
    shown.brightness = chip.intensity_step();
    if (chip.in_shutdown())
        return shown;
    for (unsigned digit = 0; digit <= chip.last_scanned_digit(); ++digit)
        shown.lit[digit] = segments_of(chip, digit);
    return shown;
}

double duty_cycle(unsigned step)
{
    if (step > brightest)
        step = brightest;
    return (2.0 * step + 1.0) / 32.0;
}

std::string register_name(unsigned address)
{
    address &= 0x0Fu;
    switch (address) {
    case address::no_op: return "No-Op";
    case address::decode_mode: return "Decode Mode";
    case address::intensity: return "Intensity";
    case address::scan_limit: return "Scan Limit";
    case address::shutdown: return "Shutdown";
    case address::display_test: return "Display Test";
    default:
        if (address >= address::digit0 && address < address::digit0 + 8)
            return "Digit " + std::to_string(address - address::digit0);
        return "unused";
    }
}

std::string describe_word(std::uint16_t word)
{
    const unsigned target = (word >> 8) & 0x0Fu;
    const unsigned data = word & 0xFFu;
    char text[48];
    // Control registers show the value the chip acts on; bytes that are bit patterns
    // stay in hexadecimal.
    switch (target) {
    case address::no_op:
    case 0xD:
    case 0xE:
        std::snprintf(text, sizeof text, "0x%04X %s", static_cast<unsigned>(word), register_name(target).c_str());
        break;
    case address::intensity:
        std::snprintf(text, sizeof text, "0x%04X Intensity %u", static_cast<unsigned>(word), data & 0x0Fu);
        break;
    case address::scan_limit:
        std::snprintf(text, sizeof text, "0x%04X Scan Limit %u", static_cast<unsigned>(word), data & 0x07u);
        break;
    case address::shutdown:
        std::snprintf(text, sizeof text, "0x%04X Shutdown %u", static_cast<unsigned>(word), data & 0x01u);
        break;
    case address::display_test:
        std::snprintf(text, sizeof text, "0x%04X Display Test %u", static_cast<unsigned>(word), data & 0x01u);
        break;
    default:  // digits and Decode Mode
        std::snprintf(text, sizeof text, "0x%04X %s 0x%02X", static_cast<unsigned>(word), register_name(target).c_str(), data);
        break;
    }
    return text;
}

}  // namespace sim
