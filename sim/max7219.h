#pragma once
// MAX7219 LED drivers as the data sheet describes their serial side and registers.
#include <array>
#include <cstdint>
#include <vector>

namespace sim {

// Register addresses (D11..D8 of a word).
namespace address {
inline constexpr unsigned no_op = 0x0;
inline constexpr unsigned digit0 = 0x1;  // digits 0..7 are addresses 1..8
inline constexpr unsigned decode_mode = 0x9;
inline constexpr unsigned intensity = 0xA;
inline constexpr unsigned scan_limit = 0xB;
inline constexpr unsigned shutdown = 0xC;
inline constexpr unsigned display_test = 0xF;
}  // namespace address

// How a module's registers look after power is applied.
enum class PowerUp {
    datasheet,  // control registers reset, digit registers 0
    clone,      // as many clone modules do: random digit registers, some in display test
};

struct Max7219 {
    std::uint16_t shift = 0;  // D15 entered first, leaves first
    std::array<std::uint8_t, 8> digits{};
    // Control registers keep the whole byte written; the chip looks only at the bits
    // it uses (see the accessors below).
    std::uint8_t decode_mode = 0;
    std::uint8_t intensity = 0;
    std::uint8_t scan_limit = 0;
    std::uint8_t shutdown = 0;
    std::uint8_t display_test = 0;

    // Takes the shift register over into the register D11..D8 name (D15..D12 ignored).
    void latch();
    // Register value by address; 0 for addresses the chip does not have.
    std::uint8_t reg(unsigned address) const;

    unsigned intensity_step() const { return intensity & 0x0Fu; }  // 0..15
    unsigned last_scanned_digit() const { return scan_limit & 0x07u; }
    bool in_shutdown() const { return (shutdown & 0x01u) == 0; }
    bool testing() const { return (display_test & 0x01u) != 0; }
    bool decodes(unsigned digit) const { return ((decode_mode >> digit) & 1u) != 0; }
};

// Modules wired DOUT to DIN, CLK and LOAD common: one long shift register.
class ChipChain {
public:
    explicit ChipChain(int modules);

    int modules() const { return static_cast<int>(chips_.size()); }
    void power_up(PowerUp mode = PowerUp::datasheet, std::uint32_t seed = 1);

    // Rising CLK: every chip shifts; module k+1 takes the bit that left module k.
    void clock_rising(bool din);
    // Rising LOAD: every chip latches; `taken` gets the word each module took (module 1 first).
    void load_rising(std::vector<std::uint16_t>& taken);

    // Module numbers start at 1, nearest the port.
    const Max7219& module(int number) const { return chips_.at(static_cast<std::size_t>(number - 1)); }
    Max7219& module(int number) { return chips_.at(static_cast<std::size_t>(number - 1)); }

private:
    std::vector<Max7219> chips_;
};

// Segment bytes (DP A B C D E F G) of the Code B font for data bits D3..D0.
extern const std::array<std::uint8_t, 16> code_b_segments;

// The segments a digit register lights, decoded or raw as the Decode Mode says.
std::uint8_t segments_of(const Max7219& chip, unsigned digit);

}  // namespace sim
