// The one-click commands for every module of the chain, and the display test box.
#include "window_fixture.h"

#include "timing/counter.h"

#include <QCheckBox>

namespace panel_testing {
namespace {

using sim::Line;
using testing_support::all_at_rest;
using testing_support::pulses;

TEST_F(WindowTest, DisplayOnWakesEveryModuleOfTheChainWithOneLoadPerModule)
{
    sim::VirtualChain& chain = open_chain(4);
    for (int module = 1; module <= 4; ++module)
        ASSERT_TRUE(chain.chips().module(module).in_shutdown());
    type_into("Text4", QStringLiteral("4"));
    click("Command5");
    finish_commands();
    EXPECT_EQ(pulses(chain.events(), Line::load).size(), 4u);
    for (int module = 1; module <= 4; ++module)
        EXPECT_FALSE(chain.chips().module(module).in_shutdown()) << module;
    EXPECT_TRUE(all_at_rest(chain));
}

// Each broadcast sends its word once per module; on a chain of as many modules the
// last load leaves the word in all of them.
TEST_F(WindowTest, EachCommandSendsItsWordToEveryModuleAndEndsWithTheLinesAtRest)
{
    struct Case {
        const char* button;
        std::uint16_t word;
    };
    const Case cases[] = {
        {"Command5", 0x0C01}, {"Command6", 0x0C00}, {"Command10", 0x09FF}, {"Command11", 0x0900}, {"Command12", 0x0B07},
    };
    sim::VirtualChain& chain = open_chain(2);
    type_into("Text4", QStringLiteral("2"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        chain.clear_record();
        click(c.button);
        finish_commands();
        ASSERT_EQ(chain.latches().size(), 2u);
        EXPECT_EQ(chain.latches().back().words, (std::vector<std::uint16_t>{c.word, c.word}));
        EXPECT_TRUE(all_at_rest(chain));
        expect_protocol_timing(chain);
    }
}

TEST_F(WindowTest, ClearingTheLedsSendsEightDigitWordsPerModule)
{
    sim::VirtualChain& chain = *chains.chain(2);
    chain.reset(sim::PowerUp::clone, 7);  // digits full of noise, as clone modules start
    open_chain(2);
    type_into("Text4", QStringLiteral("2"));
    click("Command7");
    finish_commands();

    ASSERT_EQ(chain.latches().size(), 16u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(chain.latches()[i].words[0], 0x0100 * (i % 8 + 1)) << i;
    for (int module = 1; module <= 2; ++module)
        for (unsigned digit = 0; digit < 8; ++digit)
            EXPECT_EQ(chain.chips().module(module).digit(digit), 0) << module << ' ' << digit;
    EXPECT_TRUE(all_at_rest(chain));
    expect_protocol_timing(chain);
}

TEST_F(WindowTest, WithoutAModuleCountNoCommandSendsAnything)
{
    sim::VirtualChain& chain = open_chain(4);
    for (const char* button : {"Command5", "Command6", "Command10", "Command11", "Command12", "Command7", "Check65"})
        click(button);
    type_into("Text4", QStringLiteral("0.9"));
    click("Command5");
    finish_commands();
    EXPECT_TRUE(chain.events().empty());
}

TEST_F(WindowTest, TheDisplayTestBoxSwitchesTheTestOnAndOff)
{
    sim::VirtualChain& chain = open_chain(1);
    type_into("Text4", QStringLiteral("1"));
    click("Check65");
    finish_commands();
    ASSERT_EQ(chain.latches().size(), 1u);
    EXPECT_EQ(chain.latches().back().words, std::vector<std::uint16_t>{0x0F01});
    EXPECT_TRUE(chain.chips().module(1).testing());

    click("Check65");
    finish_commands();
    ASSERT_EQ(chain.latches().size(), 2u);
    EXPECT_EQ(chain.latches().back().words, std::vector<std::uint16_t>{0x0F00});
    EXPECT_FALSE(chain.chips().module(1).testing());

    // A value written by the program is a click as well.
    control<QCheckBox>("Check65").setChecked(true);
    finish_commands();
    EXPECT_EQ(chain.latches().back().words, std::vector<std::uint16_t>{0x0F01});
    EXPECT_TRUE(all_at_rest(chain));
}

// On the platform's clock, so the busy waits really spin.
TEST_F(WindowTest, PulsesLastTheirLengthOnTheRealClock)
{
    make_window_on(timing::platform_counter());
    sim::VirtualChain& chain = open_chain(2);
    type_into("Text4", QStringLiteral("2"));
    click("Command12");
    finish_commands();
    EXPECT_EQ(chain.latches().back().words, (std::vector<std::uint16_t>{0x0B07, 0x0B07}));
    expect_protocol_timing(chain);
}

}  // namespace
}  // namespace panel_testing
