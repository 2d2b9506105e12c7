#include "sim/max7219.h"
#include "sim/virtual_chain.h"
#include "support/chain_words.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using testing_support::load;
using testing_support::shift_word;

TEST(ChipModel, PowerUpFollowsTheDataSheet)
{
    sim::ChipChain chips(3);
    chips.power_up();
    for (int m = 1; m <= 3; ++m) {
        const auto& chip = chips.module(m);
        EXPECT_TRUE(chip.in_shutdown());
        EXPECT_FALSE(chip.testing());
        EXPECT_EQ(chip.reg(chip::reg::decode_mode), 0);
        EXPECT_EQ(chip.reg(chip::reg::scan_limit), 0);
        EXPECT_EQ(chip.reg(chip::reg::intensity), 0);
    }
}

TEST(ChipModel, WordsMoveDownTheChainSixteenClocksPerModule)
{
    sim::VirtualChain chain(3);
    ASSERT_TRUE(chain.open(0));
    std::uint64_t t = 1;
    shift_word(chain, 0x0A03, t);  // ends in module 3
    shift_word(chain, 0x0B07, t);  // module 2
    shift_word(chain, 0xF90F, t);  // module 1; D15..D12 are ignored
    load(chain, t);
    EXPECT_EQ(chain.chips().module(3).reg(chip::reg::intensity), 0x03);
    EXPECT_EQ(chain.chips().module(2).reg(chip::reg::scan_limit), 0x07);
    EXPECT_EQ(chain.chips().module(1).reg(chip::reg::decode_mode), 0x0F);
    ASSERT_EQ(chain.latches().size(), 1u);
    EXPECT_EQ(chain.latches()[0].words, (std::vector<std::uint16_t>{0xF90F, 0x0B07, 0x0A03}));
    EXPECT_TRUE(chain.violations().empty());
}

TEST(ChipModel, EveryRegisterIsReachableByItsAddress)
{
    sim::Max7219 chip;
    for (unsigned address = 0; address <= 0xF; ++address) {
        chip.shift = static_cast<std::uint16_t>(address << 8 | (0x40 + address));
        chip.latch();
    }
    for (unsigned digit = 0; digit < 8; ++digit)
        EXPECT_EQ(chip.digit(digit), 0x41 + digit);
    EXPECT_EQ(chip.reg(chip::reg::decode_mode), 0x49);
    EXPECT_EQ(chip.reg(chip::reg::intensity), 0x4A);
    EXPECT_EQ(chip.reg(chip::reg::scan_limit), 0x4B);
    EXPECT_EQ(chip.reg(chip::reg::shutdown), 0x4C);
    EXPECT_EQ(chip.reg(chip::reg::display_test), 0x4F);
    EXPECT_EQ(chip.reg(0), 0);
    EXPECT_EQ(chip.reg(0xD), 0);
}

TEST(ChipModel, ProtocolBreachesAreNoted)
{
    sim::VirtualChain chain(1);
    ASSERT_TRUE(chain.open(0));
    chain.drive(sim::Line::clk, true, 100);
    chain.drive(sim::Line::din, true, 200);  // DIN moves under a high CLK
    chain.drive(sim::Line::load, true, 300);  // LOAD rises under a high CLK
    chain.drive(sim::Line::clk, false, 400);
    chain.drive(sim::Line::clk, true, 500);  // CLK rises during LOAD
    using sim::Rule;
    ASSERT_EQ(chain.violations().size(), 3u);
    const std::pair<std::uint64_t, Rule> expected[] = {
        {200, Rule::din_changed_during_clk}, {300, Rule::load_rose_during_clk}, {500, Rule::clk_rose_during_load}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chain.violations()[i].t_ns, expected[i].first);
        EXPECT_EQ(chain.violations()[i].rule, expected[i].second);
    }
    EXPECT_EQ(sim::describe(chain.violations()[0]), "200 ns: DIN changed while CLK was high");

    // Lawful traffic breaks none: DIN set while CLK is low, LOAD after CLK has fallen.
    sim::VirtualChain lawful(1);
    ASSERT_TRUE(lawful.open(0));
    lawful.drive(sim::Line::din, true, 100);
    lawful.drive(sim::Line::clk, true, 200);
    lawful.drive(sim::Line::clk, false, 300);
    lawful.drive(sim::Line::din, false, 400);
    lawful.drive(sim::Line::load, true, 500);
    lawful.drive(sim::Line::load, false, 600);
    EXPECT_TRUE(lawful.violations().empty());
}

TEST(VirtualChain, OneOpenAtATimeAndUnplugFailsEveryCall)
{
    sim::VirtualChain chain(2);
    EXPECT_TRUE(chain.open(0));
    EXPECT_FALSE(chain.open(0));
    chain.unplug_after(2);
    EXPECT_TRUE(chain.drive(sim::Line::clk, true, 1));
    EXPECT_TRUE(chain.drive(sim::Line::clk, false, 2));
    EXPECT_FALSE(chain.drive(sim::Line::clk, true, 3));
    EXPECT_FALSE(chain.level(sim::Line::clk));
    EXPECT_TRUE(chain.unplugged());
    chain.replug();
    EXPECT_TRUE(chain.drive(sim::Line::clk, true, 4));
    chain.close();
    EXPECT_TRUE(chain.open(5));
    EXPECT_FALSE(chain.level(sim::Line::clk));  // lines rest when opened
}

}  // namespace

namespace {

// A virtual chain can be rewired to another length, as a power cycle: the words then
// travel through every module of the new chain.
TEST(VirtualChain, RewiringChangesTheLengthAndPowersUpAfresh)
{
    sim::VirtualChain chain(4);
    ASSERT_TRUE(chain.open(0));
    std::uint64_t t = 1;
    shift_word(chain, 0x0C01, t);
    load(chain, t);
    for (int modules : {64, 1, 9}) {
        SCOPED_TRACE(modules);
        chain.rewire(modules);
        EXPECT_EQ(chain.modules(), modules);
        EXPECT_TRUE(chain.events().empty());
        EXPECT_TRUE(chain.chips().module(1).in_shutdown()) << "powered up afresh";
        for (int m = 0; m < modules; ++m)
            shift_word(chain, 0x0C01, t);
        load(chain, t);
        for (int m = 1; m <= modules; ++m)
            EXPECT_FALSE(chain.chips().module(m).in_shutdown()) << "module " << m;
        ASSERT_EQ(chain.latches().size(), 1u);
        EXPECT_EQ(chain.latches()[0].words.size(), static_cast<std::size_t>(modules));
    }
    chain.rewire(1000);
    EXPECT_EQ(chain.modules(), sim::VirtualChain::max_modules);
    chain.rewire(0);
    EXPECT_EQ(chain.modules(), 1);
}

// The model is reachable only under the chain's lock: there is no mutex to forget.
template <class Chain> constexpr bool hands_out_a_mutex = requires(Chain& chain) { chain.mutex(); };
static_assert(!hands_out_a_mutex<sim::VirtualChain>);

// One thread drives while another looks, as the command thread and the chain window
// do: every look sees one consistent moment, the record in time order and ending in
// the levels the chain holds, and nothing is lost.
TEST(VirtualChain, ADriverAndALookerShareTheChainThroughItsLock)
{
    sim::VirtualChain chain(2);
    ASSERT_TRUE(chain.open(0));
    ASSERT_TRUE(chain.events().empty());
    const sim::LineLevels at_open = chain.levels();  // DOUT as the chips powered up
    constexpr int words = 200;
    std::atomic<bool> done = false;
    std::thread driver([&] {
        std::uint64_t t = 1;
        for (int w = 0; w < words; ++w) {
            shift_word(chain, static_cast<std::uint16_t>(0x0100 + w), t);
            load(chain, t);
        }
        done = true;
    });
    std::size_t looks = 0;
    bool consistent = true;
    while (!done || looks == 0) {
        consistent = chain.with_lock([&at_open](const sim::ChainModel& model) {
                         sim::LineLevels replayed = at_open;
                         std::uint64_t last_t = 0;
                         for (const auto& event : model.events()) {
                             if (event.t_ns < last_t)
                                 return false;
                             last_t = event.t_ns;
                             replayed[event.line] = event.level;
                         }
                         // A word's last call, LOAD falling, comes after its latch.
                         return replayed == model.levels() &&
                                model.latches().size() * (16 * 3 + 2) <= model.line_calls() + 1;
                     }) &&
                     consistent;
        ++looks;
    }
    driver.join();
    EXPECT_TRUE(consistent);
    EXPECT_EQ(chain.latches().size(), static_cast<std::size_t>(words));
    EXPECT_EQ(chain.line_calls(), static_cast<std::uint64_t>(words) * (16 * 3 + 2));
    EXPECT_TRUE(chain.violations().empty());
}

}  // namespace
