#pragma once
// The MAX7219's registers: one table of address, data sheet name and the data bits the
// chip reads, for the model of the chip, the words the chain sends and the words shown.
#include <array>
#include <cstdint>
#include <string_view>

namespace chip {

// Register addresses (D11..D8 of a word).
namespace reg {
inline constexpr std::uint8_t no_op = 0x0;
inline constexpr std::uint8_t digit0 = 0x1;  // digits 0..7 are addresses 1..8
inline constexpr std::uint8_t decode_mode = 0x9;
inline constexpr std::uint8_t intensity = 0xA;
inline constexpr std::uint8_t scan_limit = 0xB;
inline constexpr std::uint8_t shutdown = 0xC;
inline constexpr std::uint8_t display_test = 0xF;

// The address of digit 0..7 (a matrix module's column 1..8).
constexpr std::uint8_t digit(unsigned n) { return static_cast<std::uint8_t>(digit0 + n); }
}  // namespace reg

inline constexpr unsigned digit_count = 8;

// How a register's data byte reads: a bit pattern (segments, decode bits), a number the
// chip takes from its used bits, or nothing (No-Op and the addresses the chip lacks).
enum class Data : std::uint8_t { none, bits, number };

struct Register {
    std::uint8_t address;
    std::string_view name;   // as the data sheet names it
    std::uint8_t used_bits;  // the data bits the chip acts on
    Data data;
    constexpr bool exists() const { return data != Data::none || address == reg::no_op; }
};

// Every address D11..D8 can name, in address order.
inline constexpr std::array<Register, 16> registers = {{
    {0x0, "No-Op", 0x00, Data::none},
    {0x1, "Digit 0", 0xFF, Data::bits},
    {0x2, "Digit 1", 0xFF, Data::bits},
    {0x3, "Digit 2", 0xFF, Data::bits},
    {0x4, "Digit 3", 0xFF, Data::bits},
    {0x5, "Digit 4", 0xFF, Data::bits},
    {0x6, "Digit 5", 0xFF, Data::bits},
    {0x7, "Digit 6", 0xFF, Data::bits},
    {0x8, "Digit 7", 0xFF, Data::bits},
    {0x9, "Decode Mode", 0xFF, Data::bits},
    {0xA, "Intensity", 0x0F, Data::number},
    {0xB, "Scan Limit", 0x07, Data::number},
    {0xC, "Shutdown", 0x01, Data::number},
    {0xD, "unused", 0x00, Data::none},
    {0xE, "unused", 0x00, Data::none},
    {0xF, "Display Test", 0x01, Data::number},
}};

// The register a word's D11..D8 name; D15..D12 are ignored by the chip.
constexpr const Register& register_of(std::uint16_t word) { return registers[(word >> 8) & 0x0Fu]; }
constexpr const Register& register_at(unsigned address) { return registers[address & 0x0Fu]; }

static_assert(register_at(reg::intensity).used_bits == 0x0F && register_at(reg::digit(7)).address == 0x8);
static_assert(!register_at(0xD).exists() && register_at(reg::no_op).exists());

// Segment bytes (DP A B C D E F G) of the Code B font for data bits D3..D0:
// 0-9, '-', 'E', 'H', 'L', 'P', blank.
inline constexpr std::array<std::uint8_t, 16> code_b_segments = {
    0x7E, 0x30, 0x6D, 0x79, 0x33, 0x5B, 0x5F, 0x70,
    0x7F, 0x7B, 0x01, 0x4F, 0x37, 0x0E, 0x67, 0x00,
};
inline constexpr std::uint8_t decimal_point = 0x80;  // D7 of a digit, decoded or not

}  // namespace chip
