#pragma once
// MAX7219 LED drivers as the data sheet describes their serial side and registers.
#include "chip/registers.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

// How a module's registers look after power is applied.
enum class PowerUp {
    datasheet,  // control registers reset, digit registers 0
    clone,      // as many clone modules do: random digit registers, some in display test
};

struct Max7219 {
    std::uint16_t shift = 0;  // D15 entered first, leaves first
    // By address. Registers keep the whole byte written; the chip looks only at the bits
    // it uses (see the accessors below). Addresses the chip lacks stay 0.
    std::array<std::uint8_t, 16> registers{};

    // Takes the shift register over into the register D11..D8 name (D15..D12 ignored).
    void latch();
    // Register value by address; 0 for addresses the chip does not have.
    std::uint8_t reg(unsigned address) const { return registers[address & 0x0Fu]; }
    std::uint8_t digit(unsigned n) const { return reg(chip::reg::digit(n)); }
    void set(unsigned address, std::uint8_t value);

    std::uint8_t decode_mode() const { return reg(chip::reg::decode_mode); }
    unsigned intensity_step() const { return used(chip::reg::intensity); }  // 0..15
    unsigned last_scanned_digit() const { return used(chip::reg::scan_limit); }
    bool in_shutdown() const { return used(chip::reg::shutdown) == 0; }
    bool testing() const { return used(chip::reg::display_test) != 0; }
    bool decodes(unsigned digit) const { return ((unsigned{decode_mode()} >> digit) & 1u) != 0; }

private:
    unsigned used(std::uint8_t address) const { return reg(address) & chip::register_at(address).used_bits; }
};

// Modules wired DOUT to DIN, CLK and LOAD common: one long shift register.
class ChipChain {
public:
    explicit ChipChain(int modules);

    int modules() const { return static_cast<int>(chips_.size()); }
    void power_up(PowerUp mode = PowerUp::datasheet, std::uint32_t seed = 1);
    // Another number of modules (at least 1), all of them powered up afresh.
    void rewire(int modules, PowerUp mode = PowerUp::datasheet, std::uint32_t seed = 1);

    // Rising CLK: every chip shifts; module k+1 takes the bit that left module k.
    void clock_rising(bool din);
    // Rising LOAD: every chip latches; `taken` gets the word each module took (module 1 first).
    void load_rising(std::vector<std::uint16_t>& taken);
    // The bit the last module puts out on DOUT: the one that entered it 16 clocks ago.
    bool last_dout() const { return (chips_.back().shift & 0x8000u) != 0; }

    // Module numbers start at 1, nearest the port.
    const Max7219& module(int number) const { return chips_.at(static_cast<std::size_t>(number - 1)); }
    Max7219& module(int number) { return chips_.at(static_cast<std::size_t>(number - 1)); }

private:
    std::vector<Max7219> chips_;
};

// The segments a digit register lights, decoded or raw as the Decode Mode says.
std::uint8_t segments_of(const Max7219& chip, unsigned digit);

}  // namespace sim
