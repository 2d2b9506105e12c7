#include "sim/max7219.h"
#include "sim/virtual_chain.h"

#include <gtest/gtest.h>

namespace {

void shift_word(sim::VirtualChain& chain, std::uint16_t word, std::uint64_t& t)
{
    for (int bit = 15; bit >= 0; --bit) {
        chain.drive(sim::Line::txd, ((word >> bit) & 1) != 0, t++);
        chain.drive(sim::Line::dtr, true, t++);
        chain.drive(sim::Line::dtr, false, t++);
    }
}

void load(sim::VirtualChain& chain, std::uint64_t& t)
{
    chain.drive(sim::Line::rts, true, t++);
    chain.drive(sim::Line::rts, false, t++);
}

TEST(ChipModel, PowerUpFollowsTheDataSheet)
{
    sim::ChipChain chips(3);
    chips.power_up();
    for (int m = 1; m <= 3; ++m) {
        const auto& chip = chips.module(m);
        EXPECT_TRUE(chip.in_shutdown());
        EXPECT_FALSE(chip.testing());
        EXPECT_EQ(chip.decode_mode, 0);
        EXPECT_EQ(chip.scan_limit, 0);
        EXPECT_EQ(chip.intensity, 0);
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
    EXPECT_EQ(chain.chips().module(3).intensity, 0x03);
    EXPECT_EQ(chain.chips().module(2).scan_limit, 0x07);
    EXPECT_EQ(chain.chips().module(1).decode_mode, 0x0F);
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
        EXPECT_EQ(chip.digits[digit], 0x41 + digit);
    EXPECT_EQ(chip.decode_mode, 0x49);
    EXPECT_EQ(chip.intensity, 0x4A);
    EXPECT_EQ(chip.scan_limit, 0x4B);
    EXPECT_EQ(chip.shutdown, 0x4C);
    EXPECT_EQ(chip.display_test, 0x4F);
    EXPECT_EQ(chip.reg(0), 0);
    EXPECT_EQ(chip.reg(0xD), 0);
}

TEST(ChipModel, ProtocolBreachesAreNoted)
{
    sim::VirtualChain chain(1);
    ASSERT_TRUE(chain.open(0));
    chain.drive(sim::Line::dtr, true, 1);
    chain.drive(sim::Line::txd, true, 2);  // DIN moves under a high CLK
    chain.drive(sim::Line::rts, true, 3);  // LOAD rises under a high CLK
    chain.drive(sim::Line::dtr, false, 4);
    chain.drive(sim::Line::dtr, true, 5);  // CLK rises during LOAD
    EXPECT_EQ(chain.violations().size(), 3u);
}

TEST(VirtualChain, OneOpenAtATimeAndUnplugFailsEveryCall)
{
    sim::VirtualChain chain(2);
    EXPECT_TRUE(chain.open(0));
    EXPECT_FALSE(chain.open(0));
    chain.unplug_after(2);
    EXPECT_TRUE(chain.drive(sim::Line::dtr, true, 1));
    EXPECT_TRUE(chain.drive(sim::Line::dtr, false, 2));
    EXPECT_FALSE(chain.drive(sim::Line::dtr, true, 3));
    EXPECT_FALSE(chain.level(sim::Line::dtr));
    EXPECT_TRUE(chain.unplugged());
    chain.replug();
    EXPECT_TRUE(chain.drive(sim::Line::dtr, true, 4));
    chain.close();
    EXPECT_TRUE(chain.open(5));
    EXPECT_FALSE(chain.level(sim::Line::dtr));  // lines rest when opened
}

}  // namespace
