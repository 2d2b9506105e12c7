// Writes to one module or to all, checked on the virtual chain by what every module
// latched and lights: the module named changes and no other does.
#include "chain/commands.h"
#include "chain/module_commands.h"
#include "chip/registers.h"
#include "sim/display.h"
#include "support/lit_rows.h"
#include "support/recording.h"
#include "support/virtual_bench.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::lit_rows;
using testing_support::all_at_rest;
using testing_support::pulses;
using testing_support::VirtualBench;

// Every module on, all eight digits scanned, raw segments: what a matrix chain needs.
void wake_matrices(VirtualBench& bench, std::uint64_t modules)
{
    auto link = bench.link();
    chain::broadcast(link, chip::reg::shutdown, 1, modules);
    chain::broadcast(link, chip::reg::scan_limit, 7, modules);
    chain::broadcast(link, chip::reg::decode_mode, 0, modules);
    chain::clear_digits(link, modules);
    bench.chain().clear_record();
}

// The minima of the waveform: CLK high and LOAD at least 1 ms, 10 ms after each byte
// before CLK or LOAD rises again, no rule of the chips broken.
void expect_protocol_timing(const sim::VirtualChain& chain)
{
    constexpr std::uint64_t ms = 1'000'000;
    const auto clock = pulses(chain.events(), sim::Line::clk);
    const auto load = pulses(chain.events(), sim::Line::load);
    for (const auto& pulse : clock)
        EXPECT_GE(pulse.length(), 1 * ms);
    for (const auto& pulse : load)
        EXPECT_GE(pulse.length(), 1 * ms);
    for (std::size_t last_bit = 7; last_bit < clock.size(); last_bit += 8) {
        const std::uint64_t byte_end = clock[last_bit].fall_ns;
        std::uint64_t next_rise = last_bit + 1 < clock.size() ? clock[last_bit + 1].rise_ns : UINT64_MAX;
        for (const auto& pulse : load)
            if (pulse.rise_ns > byte_end && pulse.rise_ns < next_rise)
                next_rise = pulse.rise_ns;
        if (next_rise != UINT64_MAX) {
            EXPECT_GE(next_rise - byte_end, 10 * ms) << "gap after the byte ending at " << byte_end;
        }
    }
    EXPECT_TRUE(chain.violations().empty());
}

// The sequence a new user tried on four modules, on chains of 1 to 9 and every pair
// of targets: digit 0 = FF to one module, then digit 1 = 0F to another (or the same).
// Each module ends up with exactly what was written to it.
TEST(WriteModule, OnlyTheModuleNamedChanges)
{
    for (int modules = 1; modules <= 9; ++modules) {
        const auto count = static_cast<std::uint64_t>(modules);
        VirtualBench bench(modules);
        for (int first = 1; first <= modules; ++first)
            for (int second = 1; second <= modules; ++second) {
                SCOPED_TRACE(std::to_string(modules) + " modules, then " + std::to_string(first) + " and " +
                             std::to_string(second));
                wake_matrices(bench, count);
                auto link = bench.link();
                chain::write_module(link, static_cast<std::uint64_t>(first), count, chain::Word{chip::reg::digit(0), 0xFF});
                chain::write_module(link, static_cast<std::uint64_t>(second), count, chain::Word{chip::reg::digit(1), 0x0F});
                for (int m = 1; m <= modules; ++m) {
                    const sim::ModuleDisplay shown = sim::display_of(bench.module(m));
                    EXPECT_EQ(shown.lit[0], m == first ? 0xFF : 0) << "module " << m;
                    EXPECT_EQ(shown.lit[1], m == second ? 0x0F : 0) << "module " << m;
                    for (unsigned digit = 2; digit < 8; ++digit)
                        EXPECT_EQ(shown.lit[digit], 0) << "module " << m << " digit " << digit;
                }
                EXPECT_EQ(pulses(bench.chain().events(), sim::Line::load).size(), 2u);
                EXPECT_TRUE(all_at_rest(bench.chain()));
                expect_protocol_timing(bench.chain());
            }
    }
}

// What was left half shifted in the chain never reaches a module.
TEST(WriteModule, BytesLeftInTheChainAreNotLatched)
{
    VirtualBench bench(4);
    wake_matrices(bench, 4);
    auto link = bench.link();
    for (int byte : {0x01, 0xFF, 0x02, 0xFF, 0x03})  // two words and a half, never latched
        chain::shift_then_rest(link, static_cast<std::uint8_t>(byte));
    chain::write_module(link, 2, 4, chain::Word{chip::reg::digit(7), 0x81});
    const auto words = bench.chain().latches().back().words;
    EXPECT_EQ(words, (std::vector<std::uint16_t>{0x0000, 0x0881, 0x0000, 0x0000}));
    EXPECT_EQ(sim::display_of(bench.module(2)).lit[7], 0x81);
    for (int m : {1, 3, 4})
        EXPECT_EQ(sim::display_of(bench.module(m)).lit, (std::array<std::uint8_t, 8>{})) << m;
}

TEST(WriteModule, AModuleOutsideTheChainSendsNothing)
{
    struct Case {
        std::uint64_t module;
        std::uint64_t modules;
    };
    for (const Case c : {Case{0, 4}, Case{5, 4}, Case{1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(std::to_string(c.module) + " of " + std::to_string(c.modules));
        VirtualBench bench(4);
        auto link = bench.link();
        EXPECT_THROW(chain::write_module(link, c.module, c.modules, chain::intensity_word(3)), std::invalid_argument);
        EXPECT_TRUE(bench.chain().events().empty());
    }
}

// ---------------------------------------------------------------------------------------
// Patterns

chain::Pattern drawn(const std::array<const char*, 8>& rows)
{
    chain::Pattern pattern;
    for (unsigned row = 0; row < 8; ++row)
        for (unsigned column = 0; column < 8; ++column)
            pattern.set(column, row, rows[row][column] == '#');
    return pattern;
}

std::array<std::string, 8> as_rows(const std::array<const char*, 8>& rows)
{
    std::array<std::string, 8> result;
    for (std::size_t i = 0; i < 8; ++i)
        result[i] = rows[i];
    return result;
}

// An L with arms of unequal length in the top left corner: each of the eight ways to
// turn or mirror it looks different. Turns are clockwise as the module is looked at,
// a mirror swaps left and right before the turn.
struct Oriented {
    chain::Orientation orientation;
    std::array<const char*, 8> rows;
};
const std::array<const char*, 8> corner = {
    "#####...", "#.......", "#.......", "........", "........", "........", "........", "........",
};
const Oriented corner_oriented[] = {
    {{0, false}, corner},
    {{1, false}, {".....###", ".......#", ".......#", ".......#", ".......#", "........", "........", "........"}},
    {{2, false}, {"........", "........", "........", "........", "........", ".......#", ".......#", "...#####"}},
    {{3, false}, {"........", "........", "........", "#.......", "#.......", "#.......", "#.......", "###....."}},
    {{0, true}, {"...#####", ".......#", ".......#", "........", "........", "........", "........", "........"}},
    {{1, true}, {"........", "........", "........", ".......#", ".......#", ".......#", ".......#", ".....###"}},
    {{2, true}, {"........", "........", "........", "........", "........", "#.......", "#.......", "#####..."}},
    {{3, true}, {"###.....", "#.......", "#.......", "#.......", "#.......", "........", "........", "........"}},
};

// Patterns × orientations × targets on a chain of three: the target lights the
// pattern as turned, the others keep what they showed.
TEST(SendPattern, TheModuleNamedLightsThePatternTurnedAsAsked)
{
    const std::array<const char*, 8> marker = {
        "#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#",
    };
    for (const Oriented& expected : corner_oriented)
        for (std::uint64_t target = 1; target <= 3; ++target) {
            SCOPED_TRACE(std::to_string(expected.orientation.degrees()) + (expected.orientation.mirrored ? " mirrored" : "") +
                         " to module " + std::to_string(target));
            VirtualBench bench(3);
            wake_matrices(bench, 3);
            auto link = bench.link();
            chain::write_all(link, 3, chain::pattern_words(drawn(marker)));
            bench.chain().clear_record();

            chain::write_module(link, target, 3, chain::pattern_words(chain::oriented(drawn(corner), expected.orientation)));
            for (int m = 1; m <= 3; ++m)
                EXPECT_EQ(lit_rows(bench.module(m)), as_rows(static_cast<std::uint64_t>(m) == target ? expected.rows : marker))
                    << "module " << m;
            EXPECT_EQ(pulses(bench.chain().events(), sim::Line::load).size(), 8u);  // one a column
            EXPECT_TRUE(all_at_rest(bench.chain()));
            expect_protocol_timing(bench.chain());
        }
}

TEST(SendPattern, ToAllModulesEveryOneLightsIt)
{
    for (const Oriented& expected : {corner_oriented[1], corner_oriented[6]}) {
        VirtualBench bench(4);
        wake_matrices(bench, 4);
        auto link = bench.link();
        chain::write_all(link, 4, chain::pattern_words(chain::oriented(drawn(corner), expected.orientation)));
        for (int m = 1; m <= 4; ++m)
            EXPECT_EQ(lit_rows(bench.module(m)), as_rows(expected.rows)) << "module " << m;
        EXPECT_EQ(pulses(bench.chain().events(), sim::Line::load).size(), 8u);  // one a column
        EXPECT_TRUE(all_at_rest(bench.chain()));
    }
}

// Four quarter turns, or two mirrors, give the pattern back; so does a turn undone.
TEST(Orientation, TurnsAndMirrorsUndoEachOther)
{
    const chain::Pattern heart = drawn({"..#..#..", ".##.###.", "########", "########", ".######.", "..####..",
                                        "...##...", "........"});
    chain::Pattern turned = heart;
    for (int turn = 1; turn <= 4; ++turn) {
        turned = chain::oriented(turned, {1, false});
        EXPECT_EQ(turned == heart, turn == 4) << turn;
    }
    EXPECT_EQ(chain::oriented(chain::oriented(heart, {0, true}), {0, true}), heart);
    EXPECT_EQ(chain::oriented(chain::oriented(heart, {1, false}), {3, false}), heart);
    EXPECT_EQ(chain::oriented(heart, {4, false}), heart);  // whole turns only count modulo 4

    EXPECT_EQ(chain::Orientation::of_degrees(270, true), (chain::Orientation{3, true}));
    EXPECT_EQ(chain::Orientation::of_degrees(0), (chain::Orientation{0, false}));
    for (int degrees : {-90, 45, 360, 100})
        EXPECT_FALSE(chain::Orientation::of_degrees(degrees)) << degrees;
}

// ---------------------------------------------------------------------------------------
// Text on seven-segment modules

// A module's digits as the characters of the data sheet's Code B table they show,
// leftmost (digit 7) first, a lit decimal point as '.' after its character.
std::string shown_text(const sim::Max7219& chip)
{
    struct Shape {
        std::uint8_t segments;  // A..G as bits 6..0, as the data sheet draws them
        char character;
    };
    const Shape font[] = {{0x7E, '0'}, {0x30, '1'}, {0x6D, '2'}, {0x79, '3'}, {0x33, '4'}, {0x5B, '5'},
                          {0x5F, '6'}, {0x70, '7'}, {0x7F, '8'}, {0x7B, '9'}, {0x01, '-'}, {0x4F, 'E'},
                          {0x37, 'H'}, {0x0E, 'L'}, {0x67, 'P'}, {0x00, ' '}};
    const sim::ModuleDisplay shown = sim::display_of(chip);
    std::string text;
    for (int digit = 7; digit >= 0; --digit) {
        const auto lit = shown.lit[static_cast<std::size_t>(digit)];
        char character = '?';
        for (const Shape& shape : font)
            if (shape.segments == (lit & 0x7F))
                character = shape.character;
        text += character;
        if (shown.segment_lit(static_cast<unsigned>(digit), sim::Segment::dp))
            text += '.';
    }
    return text;
}

TEST(SendText, TheModuleShowsTheTextFromItsLeftmostDigit)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"12345678", "12345678"},
        {"HELP", "HELP    "},
        {"help", "HELP    "},
        {"1.5", "1.5      "},
        {"-1.2.3.4", "-1.2.3.4   "},
        {"8.8.8.8.8.8.8.8.", "8.8.8.8.8.8.8.8."},
        {".5", " .5      "},   // a point with no character before it stands alone
        {"1..2", "1. .2     "},
        {"", "        "},
        {"  E-1", "  E-1   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        VirtualBench bench(3);
        auto link = bench.link();
        chain::write_all(link, 3, chain::Word{chip::reg::shutdown, 1});
        chain::write_all(link, 3, chain::Word{chip::reg::scan_limit, 7});
        const chain::CodeBText text = chain::code_b_text(c.typed);
        ASSERT_TRUE(text.fits()) << chain::describe_refusal(text);
        chain::write_module(link, 2, 3, chain::text_words(text, true));
        EXPECT_EQ(shown_text(bench.module(2)), c.shown);
        EXPECT_EQ(bench.module(2).decode_mode(), 0xFF);
        for (int other : {1, 3}) {
            EXPECT_EQ(bench.module(other).decode_mode(), 0) << other;
            EXPECT_EQ(sim::display_of(bench.module(other)).lit, (std::array<std::uint8_t, 8>{})) << other;
        }
        EXPECT_TRUE(all_at_rest(bench.chain()));
    }
}

TEST(SendText, WithoutSettingCodeBTheDecodeModeIsLeftAlone)
{
    VirtualBench bench(1);
    auto link = bench.link();
    chain::write_module(link, 1, 1, chain::text_words(chain::code_b_text("1"), false));
    EXPECT_EQ(bench.module(1).decode_mode(), 0);
    EXPECT_EQ(bench.module(1).digit(7), 0x01);  // the character's code, shown raw
    EXPECT_EQ(bench.chain().latches().size(), 8u);
}

TEST(SendText, CharactersCodeBCannotShowAreRefusedByName)
{
    struct Case {
        const char* typed;
        std::vector<char32_t> refused;
        std::size_t places;
        const char* named;
    };
    const Case cases[] = {
        {"HELLO", {U'O'}, 5, "Code B neumí znak „O“"},
        {"Ahoj", {U'A', U'o', U'j'}, 4, "„A“, „o“, „j“"},
        {"Žluť 1", {U'Ž', U'u', U'ť'}, 6, "„Ž“, „u“, „ť“"},
        {"1\t2", {U'\t'}, 3, "U+0009"},
        {"12\xFF", {U'\uFFFD'}, 3, "U+FFFD"},  // not UTF-8
        {"123456789", {}, 9, "text zabere 9 míst, modul má jen 8"},
        {"3.14159265", {}, 9, "zabere 9 míst"},
        {"AAAAAAAAA", {U'A'}, 9, "„A“ (umí 0–9, -, E, H, L, P, mezeru a tečku); text zabere 9 míst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const chain::CodeBText text = chain::code_b_text(c.typed);
        EXPECT_FALSE(text.fits());
        EXPECT_EQ(text.refused, c.refused);
        EXPECT_EQ(text.places, c.places);
        EXPECT_NE(chain::describe_refusal(text).find(c.named), std::string::npos) << chain::describe_refusal(text);
        EXPECT_THROW(chain::text_words(text, true), std::invalid_argument);
    }
    EXPECT_EQ(chain::describe_refusal(chain::code_b_text("HELP")), "");
}

TEST(Intensity, EveryModuleOrOneTakesTheLevel)
{
    VirtualBench bench(3);
    auto link = bench.link();
    chain::write_all(link, 3, chain::intensity_word(9));
    chain::write_module(link, 3, 3, chain::intensity_word(15));
    chain::write_module(link, 1, 3, chain::intensity_word(0));
    EXPECT_EQ(bench.module(1).intensity_step(), 0u);
    EXPECT_EQ(bench.module(2).intensity_step(), 9u);
    EXPECT_EQ(bench.module(3).intensity_step(), 15u);
    EXPECT_THROW(chain::intensity_word(16), std::out_of_range);
}

// A write to every module after a write to one, whether from the menus (one load a
// word) or from a display button (a load every pass), carries nothing of the earlier word
// into the modules beyond the one it was written to.
TEST(WriteAll, AfterAWriteToOneModuleTheOthersTakeOnlyTheNewWord)
{
    for (const bool display_button : {false, true})
        for (std::uint64_t target = 1; target <= 4; ++target) {
            SCOPED_TRACE((display_button ? "display button after module " : "menu after module ") +
                         std::to_string(target));
            VirtualBench bench(4);
            auto link = bench.link();
            chain::write_module(link, target, 4, chain::Word{chip::reg::digit(7), 0x0C});
            if (display_button)
                chain::broadcast(link, chip::reg::intensity, 3, 4);
            else
                chain::write_all(link, 4, chain::intensity_word(3));
            for (int m = 1; m <= 4; ++m) {
                EXPECT_EQ(bench.module(m).intensity_step(), 3u) << "module " << m;
                EXPECT_EQ(bench.module(m).digit(7), static_cast<std::uint64_t>(m) == target ? 0x0C : 0x00)
                    << "module " << m;
            }
            EXPECT_TRUE(all_at_rest(bench.chain()));
        }
}

}  // namespace
