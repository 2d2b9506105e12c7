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
    const std::string name = register_name(target);
    char text[48];
    // Control registers show the value the chip acts on (the bits it reads); bytes that
    // are bit patterns stay in hexadecimal; No-Op and the unused addresses carry nothing.
    unsigned used_bits = 0;
    switch (target) {
    case address::intensity: used_bits = 0x0F; break;
    case address::scan_limit: used_bits = 0x07; break;
    case address::shutdown:
    case address::display_test: used_bits = 0x01; break;
    default: break;
    }
    if (used_bits != 0)
        std::snprintf(text, sizeof text, "0x%04X %s %u", word, name.c_str(), data & used_bits);
    else if (target == address::no_op || target == 0xD || target == 0xE)
        std::snprintf(text, sizeof text, "0x%04X %s", word, name.c_str());
    else  // digits and Decode Mode
        std::snprintf(text, sizeof text, "0x%04X %s 0x%02X", word, name.c_str(), data);
    return text;
}

}  // namespace sim
