// Writing one register of one module by hand: module count, target module, the two
// bytes typed into the byte entry box, and confirm.
#include "window_fixture.h"

namespace panel_testing {
namespace {

using sim::Line;
using testing_support::all_at_rest;
using testing_support::clocked_bits;
using testing_support::pulses;

TEST_F(WindowTest, AWordTypedByHandReachesTheChosenModuleBehindNoOpWords)
{
    sim::VirtualChain& chain = open_chain(4);
    type_into("Text4", QStringLiteral("4"));
    type_into("Text13", QStringLiteral("3"));
    enter_line(QStringLiteral("10"));  // Intensity
    enter_line(QStringLiteral("15"));
    click("Command4");
    finish_commands();

    EXPECT_EQ(chain.chips().module(3).reg(chip::reg::intensity), 0x0F);
    ASSERT_EQ(chain.latches().size(), 1u);
    const auto& words = chain.latches().back().words;
    EXPECT_EQ(words[0], 0x0000);
    EXPECT_EQ(words[1], 0x0000);
    EXPECT_EQ(words[2], 0x0A0F);
    EXPECT_TRUE(control<QPlainTextEdit>("Text3").toPlainText().isEmpty());
    EXPECT_TRUE(all_at_rest(chain));
    EXPECT_EQ(window->ic_count(), 4);
    EXPECT_EQ(window->target_ic(), 3);
}

// Each Enter shifts the byte of the line it ends, masked to eight bits, and puts the
// lines to rest without a load pulse.
TEST_F(WindowTest, EnterShiftsTheLowByteOfTheLineJustEnded)
{
    struct Case {
        const char* line;
        int byte;
    };
    const Case cases[] = {
        {"12", 12}, {"255", 255}, {"1234", 234}, {"300", 44}, {"-1", 255}, {"x7", 0}, {"  9", 9},
    };
    sim::VirtualChain& chain = open_chain(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        control<QPlainTextEdit>("Text3").clear();
        chain.clear_record();
        enter_line(QString::fromLatin1(c.line));
        finish_commands();
        EXPECT_EQ(clocked_bits(chain.events()), bits_of({c.byte}));
        EXPECT_TRUE(pulses(chain.events(), Line::load).empty());
        EXPECT_TRUE(all_at_rest(chain));
        EXPECT_EQ(window->data_value(), c.byte);
    }
}

TEST_F(WindowTest, OnlyTheLineJustEndedIsRead)
{
    sim::VirtualChain& chain = open_chain(4);
    enter_line(QStringLiteral("12"));
    finish_commands();

    // A one-digit line after an earlier one: the earlier line end is in the window read.
    chain.clear_record();
    enter_line(QStringLiteral("5"));
    finish_commands();
    EXPECT_EQ(clocked_bits(chain.events()), bits_of({5}));

    // A digit typed after Enter sends nothing; deleting it ends the text with the
    // previous line end again, which sends that line once more.
    chain.clear_record();
    auto& box = control<QPlainTextEdit>("Text3");
    QTest::keyClicks(&box, QStringLiteral("7"));
    finish_commands();
    EXPECT_TRUE(chain.events().empty());
    QTest::keyClick(&box, Qt::Key_Backspace);
    finish_commands();
    EXPECT_EQ(clocked_bits(chain.events()), bits_of({5}));
}

TEST_F(WindowTest, ConfirmPadsWithZeroBytesForTheTargetModuleThenLatches)
{
    struct Case {
        const char* target;
        std::size_t zero_bytes;
        std::size_t load_pulses;
    };
    const Case cases[] = {{"1", 0, 1}, {"2", 2, 1}, {"3", 4, 1}, {"1.5", 1, 1}, {"0", 0, 0}, {"", 0, 0}};
    sim::VirtualChain& chain = open_chain(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        type_into("Text13", QString::fromLatin1(c.target));
        enter_line(QStringLiteral("12"));
        enter_line(QStringLiteral("1"));
        finish_commands();
        chain.clear_record();
        click("Command4");
        finish_commands();
        const auto bits = clocked_bits(chain.events());
        EXPECT_EQ(bits, std::vector<bool>(8 * c.zero_bytes, false));
        EXPECT_EQ(pulses(chain.events(), Line::load).size(), c.load_pulses);
        EXPECT_TRUE(control<QPlainTextEdit>("Text3").toPlainText().isEmpty());
        EXPECT_TRUE(all_at_rest(chain));
        expect_protocol_timing(chain);
    }
}

}  // namespace
}  // namespace panel_testing
