// Writing one register of one module by hand: module count, target module, the two
// bytes typed into the byte entry box, and confirm.
#include "window_fixture.h"

#include "sim/display.h"

#include <array>
#include <string>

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
    EXPECT_EQ(window->form_commands().numbers().passes, 4u);
    EXPECT_EQ(window->form_commands().numbers().target, 3u);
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
        EXPECT_EQ(window->form_commands().data_value(), c.byte);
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

// Confirm sends the word typed by hand again, whole, with a No-Op word for every other
// module of the chain: the module named takes it, every other module a No-Op. After the
// load, No-Op words push the word out past the last module.
TEST_F(WindowTest, ConfirmPutsTheWordIntoTheModuleNamedAndNoOpsIntoTheRest)
{
    sim::VirtualChain& chain = open_chain(4);
    type_into("Text4", QStringLiteral("4"));
    for (int target = 1; target <= 4; ++target) {
        SCOPED_TRACE(target);
        type_into("Text13", QString::number(target));
        enter_line(QStringLiteral("12"));
        enter_line(QStringLiteral("1"));
        finish_commands();
        chain.clear_record();
        click("Command4");
        finish_commands();
        ASSERT_EQ(chain.latches().size(), 1u);
        std::vector<std::uint16_t> expected(4, 0x0000);
        expected[static_cast<std::size_t>(target - 1)] = 0x0C01;
        EXPECT_EQ(chain.latches().back().words, expected);
        EXPECT_EQ(clocked_bits(chain.events()).size(), (4u + 5u - static_cast<unsigned>(target)) * 16u);
        for (int module = 1; module <= 4; ++module)
            EXPECT_EQ(chain.chips().module(module).shift, 0x0000) << "module " << module;
        EXPECT_TRUE(control<QPlainTextEdit>("Text3").toPlainText().isEmpty());
        EXPECT_TRUE(all_at_rest(chain));
        expect_protocol_timing(chain);
    }
}

// A count or target that names no module sends nothing, says which box is wrong, and
// keeps the typed word for a confirm once the box is put right.
TEST_F(WindowTest, ConfirmWithNoModuleNamedSendsNothingAndNamesTheBox)
{
    struct Case {
        const char* count;
        const char* target;
        const char* status;
    };
    const Case cases[] = {
        {"4", "", "SIM4 : ZÁPIS DO IO Č. musí být celé číslo od 1 do 4 (POČET IO)"},
        {"4", "0", "SIM4 : ZÁPIS DO IO Č. musí být celé číslo od 1 do 4 (POČET IO)"},
        {"4", "1.5", "SIM4 : ZÁPIS DO IO Č. musí být celé číslo od 1 do 4 (POČET IO)"},
        {"4", "5", "SIM4 : ZÁPIS DO IO Č. musí být celé číslo od 1 do 4 (POČET IO)"},
        {"", "1", "SIM4 : POČET IO musí být celé číslo od 1"},
        {"2.5", "2", "SIM4 : POČET IO musí být celé číslo od 1"},
    };
    sim::VirtualChain& chain = open_chain(4);
    enter_line(QStringLiteral("10"));
    enter_line(QStringLiteral("7"));
    finish_commands();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " / " + c.target);
        type_into("Text4", QString::fromLatin1(c.count));
        type_into("Text13", QString::fromLatin1(c.target));
        chain.clear_record();
        click("Command4");
        EXPECT_TRUE(chain.events().empty());
        EXPECT_EQ(text_of("Text2"), QString::fromUtf8(c.status));
        EXPECT_EQ(control<QPlainTextEdit>("Text3").toPlainText(), QStringLiteral("10\n7\n"));
    }
    type_into("Text4", QStringLiteral("4"));
    type_into("Text13", QStringLiteral("2"));
    click("Command4");
    finish_commands();
    EXPECT_EQ(chain.chips().module(2).reg(chip::reg::intensity), 7);
    EXPECT_EQ(chain.chips().module(1).reg(chip::reg::intensity), 0);
}

// The word is the last two lines sent by Enter since the last confirm or command; with
// fewer there is none, and the confirm says what to type.
TEST_F(WindowTest, ConfirmWithoutTwoFreshLinesAsksForThem)
{
    sim::VirtualChain& chain = open_chain(2);
    type_into("Text4", QStringLiteral("2"));
    type_into("Text13", QStringLiteral("2"));
    const QString asks = QStringLiteral("SIM2 : ODESLÁNÍ <ENTER>: nejdřív číslo registru a Enter, pak hodnota a Enter");

    enter_line(QStringLiteral("10"));
    finish_commands();
    chain.clear_record();
    click("Command4");
    EXPECT_TRUE(chain.events().empty());
    EXPECT_EQ(text_of("Text2"), asks);

    enter_line(QStringLiteral("3"));
    click("Command4");
    finish_commands();
    EXPECT_EQ(chain.chips().module(2).reg(chip::reg::intensity), 3);
    chain.clear_record();
    click("Command4");  // nothing typed since the last confirm
    EXPECT_TRUE(chain.events().empty());
    EXPECT_EQ(text_of("Text2"), asks);

    enter_line(QStringLiteral("10"));
    enter_line(QStringLiteral("9"));
    click("Command5");  // a display command pushes the typed bytes out of the chain
    finish_commands();
    chain.clear_record();
    click("Command4");
    EXPECT_TRUE(chain.events().empty());
    EXPECT_EQ(text_of("Text2"), asks);
}

// The sequence a new user tried: display on, all eight digits scanned, LEDs off, then
// digit 0 = FF to one module and digit 1 = 0F to module 1, by hand. On chains of 1 to
// 9 modules and every target, each module lights exactly what was written to it.
TEST_F(WindowTest, HandWrittenWordsReachOnlyTheModulesNamed)
{
    for (int modules = 1; modules <= 9; ++modules) {
        sim::VirtualChain& chain = open_chain(modules);
        type_into("Text4", QString::number(modules));
        for (int target = 1; target <= modules; ++target) {
            SCOPED_TRACE(std::to_string(target) + " of " + std::to_string(modules));
            for (const char* button : {"Command5", "Command12", "Command7"})
                click(button);
            type_into("Text13", QString::number(target));
            enter_line(QStringLiteral("1"));
            enter_line(QStringLiteral("255"));
            click("Command4");
            type_into("Text13", QStringLiteral("1"));
            enter_line(QStringLiteral("2"));
            enter_line(QStringLiteral("15"));
            click("Command4");
            finish_commands();
            for (int m = 1; m <= modules; ++m) {
                const sim::ModuleDisplay shown = sim::display_of(chain.chips().module(m));
                std::array<std::uint8_t, 8> expected{};
                expected[0] = m == target ? 0xFF : 0;
                expected[1] = m == 1 ? 0x0F : 0;
                EXPECT_EQ(shown.lit, expected) << "module " << m;
            }
            EXPECT_TRUE(all_at_rest(chain));
            EXPECT_TRUE(chain.violations().empty());
        }
    }
}

}  // namespace
}  // namespace panel_testing
