#include "sim/max7219.h"

#include <random>

namespace sim {

const std::array<std::uint8_t, 16> code_b_segments = {
    0x7E, 0x30, 0x6D, 0x79, 0x33, 0x5B, 0x5F, 0x70,  // 0..7
    0x7F, 0x7B, 0x01, 0x4F, 0x37, 0x0E, 0x67, 0x00,  // 8, 9, -, E, H, L, P, blank
};

void Max7219::latch()
{
    const auto target = static_cast<unsigned>((shift >> 8) & 0x0Fu);
    const auto data = static_cast<std::uint8_t>(shift & 0xFFu);
    switch (target) {
    case address::decode_mode: decode_mode = data; break;
    case address::intensity: intensity = data; break;
    case address::scan_limit: scan_limit = data; break;
    case address::shutdown: shutdown = data; break;
    case address::display_test: display_test = data; break;
    default:
        if (target >= 1 && target <= 8)
            digits[target - 1] = data;
        break;  // No-Op, and the unused 0xD and 0xE
    }
}

std::uint8_t Max7219::reg(unsigned which) const
{
    switch (which) {
    case address::decode_mode: return decode_mode;
    case address::intensity: return intensity;
    case address::scan_limit: return scan_limit;
    case address::shutdown: return shutdown;
    case address::display_test: return display_test;
    default: return which >= 1 && which <= 8 ? digits[which - 1] : 0;
    }
}

ChipChain::ChipChain(int modules) : chips_(static_cast<std::size_t>(modules < 1 ? 1 : modules)) {}

void ChipChain::power_up(PowerUp mode, std::uint32_t seed)
{
    std::mt19937 random(seed);
    for (auto& chip : chips_) {
        chip = Max7219{};
        if (mode == PowerUp::clone) {
            for (auto& digit : chip.digits)
                digit = static_cast<std::uint8_t>(random() & 0xFFu);
            chip.shift = static_cast<std::uint16_t>(random() & 0xFFFFu);
            chip.display_test = (random() % 3 == 0) ? 1 : 0;
        }
    }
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
    const std::uint8_t data = chip.digits.at(digit);
    if (!chip.decodes(digit))
        return data;
    return static_cast<std::uint8_t>((data & 0x80u) | code_b_segments[data & 0x0Fu]);
}

}  // namespace sim
