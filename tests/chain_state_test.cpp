// A virtual chain's chips as text: what is written reads back as the same chips, and
// anything else is refused with a reason, never half taken.
#include "sim/chain_state.h"
#include "sim/virtual_chain.h"
#include "support/chain_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

using testing_support::load;
using testing_support::shift_word;

void expect_same_chips(const sim::ChipChain& got, const sim::ChipChain& want)
{
    ASSERT_EQ(got.modules(), want.modules());
    for (int m = 1; m <= want.modules(); ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(got.module(m).shift, want.module(m).shift);
        EXPECT_EQ(got.module(m).registers, want.module(m).registers);
    }
}

// Three modules that were sent something: a different word latched in each, and a
// word left half way in the shift registers.
void use(sim::VirtualChain& chain)
{
    chain.reset(sim::PowerUp::clone, 7);
    std::uint64_t t = 1;
    chain.open(t);
    shift_word(chain, 0x0C01, t);  // module 3: on
    shift_word(chain, 0x0A0F, t);  // module 2: brightest
    shift_word(chain, 0x04A5, t);  // module 1: digit 3
    load(chain, t);
    shift_word(chain, 0x0B07, t);  // not latched
}

TEST(ChainState, WhatIsWrittenReadsBackAsTheSameChips)
{
    sim::VirtualChain chain(3);
    use(chain);
    const std::string text = sim::chain_state_text(chain.chips());
    EXPECT_TRUE(text.starts_with("bodosvit virtuální řetězec 1\nmoduly 3\n1 0B07 00 ")) << text;

    const sim::ChainStateRead read = sim::read_chain_state(text, sim::VirtualChain::max_modules);
    ASSERT_TRUE(read.chips) << read.fault;
    EXPECT_TRUE(read.fault.empty());
    expect_same_chips(*read.chips, chain.chips());
    EXPECT_EQ(sim::chain_state_text(*read.chips), text);

    // The longest chain fits well inside what the reader accepts.
    const sim::ChipChain longest(sim::VirtualChain::max_modules);
    EXPECT_LT(sim::chain_state_text(longest).size(), sim::chain_state_longest);
    EXPECT_TRUE(sim::read_chain_state(sim::chain_state_text(longest), sim::VirtualChain::max_modules).chips);
}

TEST(ChainState, ARestoredChainGoesOnFromWhereItWasAndIsAtRest)
{
    sim::VirtualChain used(3);
    use(used);
    const auto read = sim::read_chain_state(sim::chain_state_text(used.chips()), sim::VirtualChain::max_modules);
    ASSERT_TRUE(read.chips);

    sim::VirtualChain chain(5);  // the saved number of modules wins
    chain.restore(*read.chips);
    expect_same_chips(chain.chips(), used.chips());
    EXPECT_TRUE(chain.events().empty());
    EXPECT_FALSE(chain.level(sim::Line::clk));
    EXPECT_FALSE(chain.level(sim::Line::load));
    EXPECT_FALSE(chain.level(sim::Line::din));
    EXPECT_EQ(chain.level(sim::Line::dout), chain.chips().last_dout());

    // The word left in module 1's shift register moves on to module 2 as a real one would.
    std::uint64_t t = 1;
    ASSERT_TRUE(chain.open(t));
    shift_word(chain, 0x0000, t);
    load(chain, t);
    EXPECT_EQ(chain.chips().module(2).reg(chip::reg::scan_limit), 0x07);
    EXPECT_EQ(chain.chips().module(1).reg(chip::reg::intensity), used.chips().module(1).reg(chip::reg::intensity));
    EXPECT_EQ(chain.chips().module(1).digit(3), 0xA5);
}

TEST(ChainState, AnythingElseIsRefusedWithAReason)
{
    const std::string heading = "bodosvit virtuální řetězec 1\n";
    const std::string zeros = " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    const std::string good = heading + "moduly 2\n1 0000" + zeros + "\n2 FFFF" + zeros + "\n";
    ASSERT_TRUE(sim::read_chain_state(good, 64).chips);

    struct Case {
        const char* what;
        std::string text;
        const char* fault;  // part of the reason
    };
    const Case cases[] = {
        {"empty", "", "není to stav"},
        {"another program's file", "[Settings]\nport=SIM4\n", "není to stav"},
        {"another version", "bodosvit virtuální řetězec 2\nmoduly 1\n", "jiné verze"},
        {"heading only", heading, "řádek 2"},
        {"no modules", heading + "moduly 0\n", "řádek 2"},
        {"more than a chain can have", heading + "moduly 65\n", "řádek 2"},
        {"a leading zero", heading + "moduly 02\n1 0000" + zeros + "\n2 0000" + zeros + "\n", "řádek 2"},
        {"a count that is no number", heading + "moduly dva\n", "řádek 2"},
        {"a module missing", heading + "moduly 2\n1 0000" + zeros + "\n", "chybí modul 2 z 2"},
        {"cut inside a line", good.substr(0, good.size() - 10), "chybí modul 2"},
        {"the last line end lost", good.substr(0, good.size() - 1), "chybí modul 2"},
        {"modules out of order", heading + "moduly 2\n2 0000" + zeros + "\n1 0000" + zeros + "\n", "řádek 3"},
        {"lower-case hexadecimal", heading + "moduly 1\n1 abcd" + zeros + "\n", "řádek 3"},
        {"a register short", heading + "moduly 1\n1 0000" + zeros.substr(3) + "\n", "řádek 3"},
        {"a register too many", heading + "moduly 1\n1 0000" + zeros + " 00\n", "řádek 3"},
        {"a tab for a space", heading + "moduly 1\n1\t0000" + zeros + "\n", "řádek 3"},
        {"No-Op holding a value", heading + "moduly 1\n1 0000 01" + zeros.substr(3) + "\n", "řádek 3"},
        {"CR LF line ends", heading + "moduly 1\r\n1 0000" + zeros + "\r\n", "řádek 2"},
        {"a NUL in a line", heading + "moduly 1\n1 00\0000"s + zeros + "\n", "řádek 3"},
        {"text after the last module", good + "\n", "další text"},
        {"far too long", good + std::string(sim::chain_state_longest, '#'), "příliš dlouhý"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sim::ChainStateRead read = sim::read_chain_state(c.text, 64);
        EXPECT_FALSE(read.chips);
        EXPECT_NE(read.fault.find(c.fault), std::string::npos) << read.fault;
    }
}

}  // namespace
