/*
 * Checks the value-change dump that vcd_text writes for the chain's three lines. read_dump parses
 * the text back into its header, its initial levels, its later changes and its last time stamp,
 * and the tests compare these with the events and levels they passed in. Times are rounded to
 * microseconds, and each real edge keeps a microsecond of its own. The last test sends a dump of
 * real chain commands through sigrok-cli's SPI decoder, and it is skipped when that tool is not
 * installed.
 */
#include "chain/commands.h"
#include "chip/registers.h"
#include "sim/vcd.h"
#include "support/sigrok.h"
#include "support/virtual_bench.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using sim::Line;
using sim::LineEvent;

// One value change as the dump states it: the microsecond, the line's one-letter code and the new
// level. The defaulted equality lets whole vectors be compared with EXPECT_EQ.
struct Change {
    std::uint64_t time;
    char code;
    bool level;
    bool operator==(const Change&) const = default;
};

struct Dump {
    std::string header;           // everything up to $enddefinitions
    std::vector<Change> initial;  // the $dumpvars block
    std::vector<Change> changes;  // after it
    std::uint64_t end = 0;        // the last time stamp
};

// Reads back what the writer produces: one token per line after the header.
Dump read_dump(const std::string& text)
{
    Dump dump;
    // The body starts right after this marker. The 21 skipped below is its length: 15 characters
    // for the keyword, 1 for the space, 4 for $end and 1 for the newline.
    const auto definitions_end = text.find("$enddefinitions $end\n");
    EXPECT_NE(definitions_end, std::string::npos);
    dump.header = text.substr(0, definitions_end);
    std::istringstream body(text.substr(definitions_end + 21));
    std::string token;
    std::uint64_t now = 0;
    bool in_dumpvars = false;
    // Tokens split on any whitespace, so a change such as "1c" is one token. A "#" token moves the
    // current time forward, and a "#" token that goes back fails the test.
    while (body >> token) {
        if (token == "$dumpvars") {
            in_dumpvars = true;
        } else if (token == "$end") {
            in_dumpvars = false;
        } else if (token[0] == '#') {
            const std::uint64_t next = std::stoull(token.substr(1));
            EXPECT_GE(next, now) << "time went back";
            now = next;
            dump.end = now;
        } else {
            EXPECT_EQ(token.size(), 2u) << token;
            EXPECT_TRUE(token[0] == '0' || token[0] == '1') << token;
            (in_dumpvars ? dump.initial : dump.changes).push_back({now, token[1], token[0] == '1'});
        }
    }
    return dump;
}

// With no events and origin 0, the dump holds only the header and the three starting levels at
// time zero, in the order c, d, l. Each case raises one line, so a mix-up between codes shows.
TEST(Vcd, HeaderNamesTheThreeLinesAndDumpsTheirLevelsAtTimeZero)
{
    struct Case {
        sim::LineLevels initial;
        const char* values;  // CLK, DIN, LOAD
    };
    const Case cases[] = {{{false, false, false}, "000"}, {{true, false, false}, "100"},
                          {{false, true, false}, "010"}, {{false, false, true}, "001"}};
    for (const auto& c : cases) {
        const Dump dump = read_dump(sim::vcd_text({}, c.initial, 0));
        EXPECT_NE(dump.header.find("$timescale 1 us $end"), std::string::npos);
        EXPECT_NE(dump.header.find("$var wire 1 c CLK_DTR $end"), std::string::npos);
        EXPECT_NE(dump.header.find("$var wire 1 d DIN_TXD $end"), std::string::npos);
        EXPECT_NE(dump.header.find("$var wire 1 l LOAD_RTS $end"), std::string::npos);
        ASSERT_EQ(dump.initial.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(dump.initial[i].time, 0u);
            EXPECT_EQ(dump.initial[i].code, "cdl"[i]);
            EXPECT_EQ(dump.initial[i].level, c.values[i] == '1') << c.values;
        }
        EXPECT_TRUE(dump.changes.empty());
    }
}

// Event times count nanoseconds from the origin, as the expected values show: 1'002'000 becomes
// 1002 µs. An edge whose rounded time is already taken moves one microsecond later. The three
// edges at 1'800, 1'900 and 2'000 all round to 2 µs, so they become 3, 4 and 5, and the clock edge
// at 1'700 repeats a level and is dropped. The end stamp is the last change, 2003, plus 1000 µs.
TEST(Vcd, TimesRoundToMicrosecondsWithoutLosingOrMergingEdges)
{
    const std::uint64_t origin = 5'000'000;
    const LineEvent events[] = {
        {origin + 1'499, Line::din, true},       // rounds down to 1 µs
        {origin + 1'600, Line::clk, true},       // would round to 2 µs: kept
        {origin + 1'700, Line::clk, true},       // no change: left out
        {origin + 1'800, Line::clk, false},      // same microsecond: one later
        {origin + 1'900, Line::din, false},      // and the next one later still
        {origin + 2'000, Line::clk, true},       //
        {origin + 1'002'000, Line::clk, false},  // a millisecond later, back on its own time
        {origin + 1'003'000, Line::load, true},
        {origin + 2'003'400, Line::load, false},
    };
    const Dump dump = read_dump(sim::vcd_text(events, {}, origin));
    const std::vector<Change> expected = {
        {1, 'd', true},     {2, 'c', true},     {3, 'c', false},    {4, 'd', false},
        {5, 'c', true},     {1002, 'c', false}, {1003, 'l', true},  {2003, 'l', false},
    };
    EXPECT_EQ(dump.changes, expected);
    EXPECT_EQ(dump.end, 3003u);  // a millisecond of the final levels
}

// The events come earlier than the origin, but the dump still puts them at 1 µs and 2 µs. Time
// zero belongs to the $dumpvars levels.
TEST(Vcd, EventsBeforeTheOriginStartJustAfterTimeZero)
{
    const LineEvent events[] = {{100, Line::clk, true}, {200, Line::clk, false}};
    const Dump dump = read_dump(sim::vcd_text(events, {}, 1'000'000));
    EXPECT_EQ(dump.changes, (std::vector<Change>{{1, 'c', true}, {2, 'c', false}}));
}

// --- sigrok-cli reads the dump and its SPI decoder finds the bytes that were sent.

TEST(Vcd, SigrokDecodesTheBytesSentByTheChainCommands)
{
    const auto sigrok = testing_support::sigrok_cli();
    if (sigrok.empty())
        GTEST_SKIP() << "sigrok-cli is not installed";
    // The folder name holds the run's random seed and the test's name, so runs that happen
    // together do not share a folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bodosvit-vcd-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);

    // A line call 10 µs apart, as on a USB adapter, and 100 ns apart, as on the virtual
    // port, where several calls fall into one microsecond of the dump.
    for (std::uint64_t ticks_per_call : {100u, 1u}) {
        SCOPED_TRACE(ticks_per_call);
        testing_support::VirtualBench bench(2, ticks_per_call);
        auto link = bench.link();
        chain::broadcast(link, chip::reg::decode_mode, 255, 2);
        chain::vystup(link, 0xA5);
        chain::vystup(link, 0x5A);
        chain::place_word(link, 2);
        chain::clear_digits(link, 1);
        // If the simulated chip saw a protocol breach, the bytes would not be worth decoding.
        ASSERT_TRUE(bench.chain().violations().empty());

        const auto vcd = dir / "lines.vcd";
        std::ofstream(vcd, std::ios::binary) << sim::vcd_text(bench.chain().events(), {}, 0);
        const auto decoded = testing_support::spi_bytes(sigrok, vcd);
        // The broadcast to two modules sends its register-and-value pair once for each module, and
        // the loop adds one pair with a zero value for each digit from 1 to 8.
        std::vector<int> expected = {0x09, 0xFF, 0x09, 0xFF, 0xA5, 0x5A, 0x00, 0x00};
        for (int digit = 1; digit <= 8; ++digit) {
            expected.push_back(digit);
            expected.push_back(0);
        }
        EXPECT_EQ(decoded.bytes, expected);
        EXPECT_EQ(decoded.other_output, "") << "sigrok warned or complained about the file";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
