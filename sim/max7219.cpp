#include "sim/max7219.h"

#include <random>

namespace sim {

void Max7219::latch()
{
    const chip::Register& target = chip::register_of(shift);
    if (target.data != chip::Data::none)  // No-Op, and the unused 0xD and 0xE, change nothing
        registers[target.address] = static_cast<std::uint8_t>(shift & 0xFFu);
}

void Max7219::set(unsigned address, std::uint8_t value)
{
    if (chip::register_at(address).data != chip::Data::none)
        registers[address & 0x0Fu] = value;
}

ChipChain::ChipChain(int modules) : chips_(static_cast<std::size_t>(modules < 1 ? 1 : modules)) {}

void ChipChain::power_up(PowerUp mode, std::uint32_t seed)
{
    std::mt19937 random(seed);
    for (auto& chip : chips_) {
        chip = Max7219{};
        if (mode == PowerUp::clone) {
            for (unsigned digit = 0; digit < chip::digit_count; ++digit)
                chip.set(chip::reg::digit(digit), static_cast<std::uint8_t>(random() & 0xFFu));
            chip.shift = static_cast<std::uint16_t>(random() & 0xFFFFu);
            chip.set(chip::reg::display_test, (random() % 3 == 0) ? 1 : 0);
        }
    }
}

void ChipChain::rewire(int modules, PowerUp mode, std::uint32_t seed)
{
    chips_.resize(static_cast<std::size_t>(modules < 1 ? 1 : modules));
    power_up(mode, seed);
}

void ChipChain::clock_rising(bool din)
{
    bool carry = din;
    for (auto& chip : chips_) {
        const bool leaving = (chip.shift & 0x8000u) != 0;
        chip.shift = static_cast<std::uint16_t>((static_cast<unsigned>(chip.shift) << 1) | (carry ? 1u : 0u));
        carry = leaving;
    }
}

void ChipChain::load_rising(std::vector<std::uint16_t>& taken)
{
    taken.clear();
    for (auto& chip : chips_) {
        chip.latch();
        taken.push_back(chip.shift);
    }
}

std::uint8_t segments_of(const Max7219& chip, unsigned digit)
{
    const std::uint8_t data = chip.digit(digit);
    if (!chip.decodes(digit))
        return data;
    return static_cast<std::uint8_t>((data & chip::decimal_point) | chip::code_b_segments[data & 0x0Fu]);
}

}  // namespace sim
