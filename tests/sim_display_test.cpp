#include "sim/display.h"
#include "sim/virtual_chain.h"
#include "support/chain_words.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using sim::Segment;

// A module that shows every digit: scan limit 7, normal operation.
sim::Max7219 awake_chip(std::uint8_t decode_mode, std::uint8_t digit_value)
{
    sim::Max7219 chip;
    chip.set(chip::reg::decode_mode, decode_mode);
    chip.set(chip::reg::scan_limit, 7);
    chip.set(chip::reg::shutdown, 1);
    for (unsigned d = 0; d < chip::digit_count; ++d)
        chip.set(chip::reg::digit(d), digit_value);
    return chip;
}

// The segments of one digit as letters, in data sheet order.
std::string lit_letters(const sim::ModuleDisplay& shown, unsigned digit)
{
    struct Named {
        Segment segment;
        char letter;
    };
    const Named order[] = {{Segment::a, 'A'}, {Segment::b, 'B'}, {Segment::c, 'C'}, {Segment::d, 'D'},
                           {Segment::e, 'E'}, {Segment::f, 'F'}, {Segment::g, 'G'}, {Segment::dp, '.'}};
    std::string letters;
    for (const auto& named : order)
        if (shown.segment_lit(digit, named.segment))
            letters += named.letter;
    return letters;
}

// Shifts one word per module (module 1's last) and loads them, over the lines.
void send(sim::VirtualChain& chain, std::initializer_list<std::uint16_t> words_last_module_first,
          std::uint64_t& t)
{
    for (std::uint16_t word : words_last_module_first) {
        for (int bit = 15; bit >= 0; --bit) {
            chain.drive(sim::Line::din, ((word >> bit) & 1) != 0, testing_support::next_call(t));
            chain.drive(sim::Line::clk, true, testing_support::next_call(t));
            chain.drive(sim::Line::clk, false, testing_support::next_call(t));
        }
    }
    chain.drive(sim::Line::load, true, testing_support::next_call(t));
    chain.drive(sim::Line::load, false, testing_support::next_call(t));
}

TEST(ChipDisplay, CodeBFontLightsTheDataSheetCharacters)
{
    // The characters drawn in the data sheet's Code B table, by segment letter.
    const char* const font[16] = {"ABCDEF",  "BC",    "ABDEG", "ABCDG", "BCFG",  "ACDFG", "ACDEFG", "ABC",
                                  "ABCDEFG", "ABCDFG", "G",    "ADEFG", "BCEFG", "DEF",   "ABEFG",  ""};
    for (unsigned code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        // D6..D4 are ignored; D7 is the decimal point.
        for (unsigned high : {0x00u, 0x70u, 0x80u, 0xF0u}) {
            const auto shown = sim::display_of(awake_chip(0xFF, static_cast<std::uint8_t>(code | high)));
            const std::string expected = std::string(font[code]) + ((high & 0x80u) != 0 ? "." : "");
            for (unsigned digit = 0; digit < 8; ++digit)
                EXPECT_EQ(lit_letters(shown, digit), expected) << "data 0x" << std::hex << (code | high);
        }
    }
}

TEST(ChipDisplay, RawSegmentsFollowTheDataSheetBitOrder)
{
    struct Case {
        std::uint8_t data;
        const char* letters;
    };
    // D7..D0 = DP A B C D E F G.
    const Case cases[] = {
        {0x80, "."},  {0x40, "A"},  {0x20, "B"},       {0x10, "C"}, {0x08, "D"},
        {0x04, "E"},  {0x02, "F"},  {0x01, "G"},       {0x00, ""},  {0x7E, "ABCDEF"},
        {0x0B, "DFG"}, {0xFF, "ABCDEFG."},
    };
    for (const auto& c : cases) {
        const auto shown = sim::display_of(awake_chip(0x00, c.data));
        EXPECT_EQ(lit_letters(shown, 5), c.letters) << int{c.data};
        // A matrix column is the same byte: bit 0 (G) the top row, bit 7 (DP) the bottom.
        for (unsigned row = 0; row < 8; ++row)
            EXPECT_EQ(shown.matrix_lit(5, row), ((c.data >> row) & 1u) != 0) << int{c.data} << " row " << row;
    }
}

TEST(ChipDisplay, DecodeModeChoosesPerDigit)
{
    // Every digit holds 0x05: decoded it reads "5" (ACDFG), raw it lights E and G.
    const std::string decoded = "ACDFG";
    const std::string raw = "EG";
    for (unsigned mode : {0x00u, 0x01u, 0x0Fu, 0xFFu, 0xA5u, 0x80u}) {
        const auto shown = sim::display_of(awake_chip(static_cast<std::uint8_t>(mode), 0x05));
        for (unsigned digit = 0; digit < 8; ++digit)
            EXPECT_EQ(lit_letters(shown, digit), ((mode >> digit) & 1u) != 0 ? decoded : raw)
                << "mode 0x" << std::hex << mode << " digit " << digit;
    }
}

TEST(ChipDisplay, DigitsPastTheScanLimitAreDark)
{
    for (unsigned limit : {0x00u, 0x03u, 0x07u, 0xFBu}) {  // only D2..D0 count
        auto chip = awake_chip(0x00, 0xFF);
        chip.set(chip::reg::scan_limit, static_cast<std::uint8_t>(limit));
        const auto shown = sim::display_of(chip);
        for (unsigned digit = 0; digit < 8; ++digit)
            EXPECT_EQ(shown.lit[digit], digit <= (limit & 7u) ? 0xFF : 0x00) << "limit " << limit << " digit " << digit;
    }
}

TEST(ChipDisplay, IntensityIsTheLowNibbleInSixteenSteps)
{
    struct Case {
        std::uint8_t intensity;
        unsigned step;
        double duty;
    };
    const Case cases[] = {{0x00, 0, 1.0 / 32}, {0x07, 7, 15.0 / 32}, {0x0F, 15, 31.0 / 32}, {0xF3, 3, 7.0 / 32}};
    for (const auto& c : cases) {
        auto chip = awake_chip(0x00, 0x01);
        chip.set(chip::reg::intensity, c.intensity);
        const auto shown = sim::display_of(chip);
        EXPECT_EQ(shown.brightness, c.step) << int{c.intensity};
        EXPECT_DOUBLE_EQ(sim::duty_cycle(shown.brightness), c.duty);
    }
}

TEST(ChipDisplay, ShutdownDarkensButKeepsEveryRegister)
{
    sim::VirtualChain chain(1);
    ASSERT_TRUE(chain.open(0));
    std::uint64_t t = 1;
    for (std::uint16_t word : std::initializer_list<std::uint16_t>{0x0B07, 0x0900, 0x0A05, 0x0C01, 0x0155, 0x08AA})
        send(chain, {word}, t);
    const auto before = sim::display_of(chain.chips().module(1));
    EXPECT_EQ(before.lit[0], 0x55);
    EXPECT_EQ(before.lit[7], 0xAA);

    send(chain, {0x0C00}, t);  // shutdown
    const auto dark = sim::display_of(chain.chips().module(1));
    EXPECT_EQ(dark.lit, (std::array<std::uint8_t, 8>{}));
    send(chain, {0x0233}, t);  // registers are still written while shut down

    send(chain, {0x0C01}, t);
    const auto after = sim::display_of(chain.chips().module(1));
    EXPECT_EQ(after.lit[0], 0x55);
    EXPECT_EQ(after.lit[1], 0x33);
    EXPECT_EQ(after.lit[7], 0xAA);
    EXPECT_EQ(after.brightness, 5u);
    EXPECT_TRUE(chain.violations().empty());
}

TEST(ChipDisplay, DisplayTestLightsEverythingWithoutTouchingRegisters)
{
    sim::VirtualChain chain(2);
    ASSERT_TRUE(chain.open(0));
    std::uint64_t t = 1;
    // Module 2 scans one digit at intensity 2 and shows 0x81; module 1 is shut down.
    send(chain, {0x0C01, 0x0C00}, t);
    send(chain, {0x0A02, 0x0A02}, t);
    send(chain, {0x0181, 0x0181}, t);
    const auto module2_before = sim::display_of(chain.chips().module(2));
    const auto module1_registers = chain.chips().module(1);

    send(chain, {0x0F01, 0x0F01}, t);
    for (int module : {1, 2}) {
        const auto shown = sim::display_of(chain.chips().module(module));
        EXPECT_EQ(shown.lit, (std::array<std::uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(shown.brightness, sim::brightest);
    }

    send(chain, {0x0F00, 0x0F00}, t);
    const auto module2_after = sim::display_of(chain.chips().module(2));
    EXPECT_EQ(module2_after.lit, module2_before.lit);
    EXPECT_EQ(module2_after.brightness, 2u);
    EXPECT_EQ(sim::display_of(chain.chips().module(1)).lit, (std::array<std::uint8_t, 8>{}));
    const auto module1 = chain.chips().module(1);
    for (unsigned address = 1; address <= 0xC; ++address)
        EXPECT_EQ(module1.reg(address), module1_registers.reg(address)) << address;
}

TEST(ChipDisplay, PowerUpStates)
{
    sim::VirtualChain chain(9);
    chain.reset(sim::PowerUp::datasheet);
    for (int module = 1; module <= 9; ++module)
        EXPECT_EQ(sim::display_of(chain.chips().module(module)).lit, (std::array<std::uint8_t, 8>{}));

    // Clones: random digit registers, and some modules come up in display test.
    chain.reset(sim::PowerUp::clone, 7);
    int testing = 0;
    int digits_set = 0;
    for (int module = 1; module <= 9; ++module) {
        const auto chip = chain.chips().module(module);
        const auto shown = sim::display_of(chip);
        if (chip.testing()) {
            ++testing;
            EXPECT_EQ(shown.lit[3], 0xFF);
        } else {
            EXPECT_EQ(shown.lit, (std::array<std::uint8_t, 8>{})) << "shut down at power-up";
        }
        for (unsigned digit = 0; digit < chip::digit_count; ++digit)
            digits_set += chip.digit(digit) != 0 ? 1 : 0;
    }
    EXPECT_GT(testing, 0);
    EXPECT_LT(testing, 9);
    EXPECT_GT(digits_set, 0);
}

TEST(WordText, NamesTheRegisterAndTheValueTheChipUses)
{
    struct Case {
        std::uint16_t word;
        const char* text;
    };
    const Case cases[] = {
        {0x0A0F, "0x0A0F Intensity 15"},  {0x0AF3, "0x0AF3 Intensity 3"},  {0x0C01, "0x0C01 Shutdown 1"},
        {0x0C00, "0x0C00 Shutdown 0"},    {0x0F01, "0x0F01 Display Test 1"}, {0x0B07, "0x0B07 Scan Limit 7"},
        {0x09FF, "0x09FF Decode Mode 0xFF"}, {0x0100, "0x0100 Digit 0 0x00"}, {0x0855, "0x0855 Digit 7 0x55"},
        {0x0000, "0x0000 No-Op"},          {0xF30C, "0xF30C Digit 2 0x0C"}, {0x0D12, "0x0D12 unused"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim::describe_word(c.word), c.text);
}

}  // namespace
