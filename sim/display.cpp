#include "sim/display.h"

#include <cstdio>
#include <string>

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

std::string describe_word(std::uint16_t word)
{
    const chip::Register& target = chip::register_of(word);
    const unsigned data = word & 0xFFu;
    const std::string name(target.name);
    char text[48];
    // Numbers show the value the chip acts on (the bits it reads); bit patterns stay in
    // hexadecimal; No-Op and the unused addresses carry nothing.
    switch (target.data) {
    case chip::Data::number:
        std::snprintf(text, sizeof text, "0x%04X %s %u", word, name.c_str(), data & target.used_bits);
        break;
    case chip::Data::bits:
        std::snprintf(text, sizeof text, "0x%04X %s 0x%02X", word, name.c_str(), data);
        break;
    case chip::Data::none:
        std::snprintf(text, sizeof text, "0x%04X %s", word, name.c_str());
        break;
    }
    return text;
}

}  // namespace sim
