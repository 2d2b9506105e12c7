// A port that vanishes in the middle of a command, as a pulled USB adapter does, on the
// virtual chain: every handler runs to its end, the status line says the port failed,
// and closing and opening again works once the adapter is back.
#include "window_fixture.h"

#include <QCheckBox>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace panel_testing {
namespace {

using testing_support::all_at_rest;

class PortFailure : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        counter.step_ = 10'000;  // 1 ms a read: waits end after a few reads
    }

    // Every handler that drives the lines, one after another, on two modules.
    void every_sending_handler()
    {
        type_into("Text4", QStringLiteral("2"));
        type_into("Text13", QStringLiteral("2"));
        for (const char* button : {"Command5", "Command10", "Command11", "Command12", "Command6", "Check65"})
            click(button);
        enter_line(QStringLiteral("10"));
        enter_line(QStringLiteral("5"));
        click("Command4");
        click("Command7");
        finish_commands();
    }

    QString status() { return text_of("Text2"); }
};

TEST_F(PortFailure, PulledMidCommandEveryHandlerFinishesAndTheStatusSaysSo)
{
    sim::VirtualChain& chain = open_chain(4);
    every_sending_handler();
    ASSERT_EQ(status(), QStringLiteral("SIM4 : OTEVŘEN"));
    const std::uint64_t total = chain.line_calls();
    click("Command9");

    // Every seventh line call, and the last: 7 is prime to the 55 calls of a word, so
    // the pulls land on every phase of a word and every handler. The core's own tests
    // pull at every single call.
    std::set<std::uint64_t> pulls = {total - 1, total};
    for (std::uint64_t good = 0; good < total; good += 7)
        pulls.insert(good);
    RecordProperty("faults_injected", std::to_string(pulls.size()));

    for (std::uint64_t good : pulls) {
        SCOPED_TRACE("unplugged after " + std::to_string(good) + " line calls");
        if (control<QCheckBox>("Check65").isChecked())
            click("Check65");  // the port is closed: nothing is sent
        finish_commands();
        chain.reset();
        open_chain(4);
        chain.unplug_after(good);
        every_sending_handler();
        EXPECT_EQ(chain.line_calls(), good);
        EXPECT_EQ(status(), good < total ? QStringLiteral("SIM4 : CHYBA PORTU") : QStringLiteral("SIM4 : OTEVŘEN"));

        click("Command9");
        EXPECT_EQ(status(), QStringLiteral("SIM4 : ZAVŘEN"));
        EXPECT_EQ(port->virtual_chain(), nullptr);
        // Out of its socket it cannot be opened; back in, it opens at rest and works.
        click("Command8");
        ASSERT_EQ(status(), QStringLiteral("SIM4 : NELZE OTEVŘÍT: zařízení není připojeno (No such device)"));
        chain.replug();
        click("Command8");
        ASSERT_EQ(status(), QStringLiteral("SIM4 : OTEVŘEN"));
        EXPECT_TRUE(all_at_rest(chain));
        type_into("Text4", QStringLiteral("4"));
        click("Command5");
        finish_commands();
        EXPECT_EQ(status(), QStringLiteral("SIM4 : OTEVŘEN"));
        for (int module = 1; module <= 4; ++module)
            EXPECT_FALSE(chain.chips().module(module).in_shutdown()) << "module " << module;
        EXPECT_TRUE(all_at_rest(chain));
        EXPECT_TRUE(chain.violations().empty()) << sim::describe(chain.violations().front());
        click("Command9");
    }
}

// The status names the setting as Text1 holds it when the failing command ends.
TEST_F(PortFailure, TheStatusShowsTheSettingAsItStandsNow)
{
    sim::VirtualChain& chain = open_chain(1);
    type_into("Text4", QStringLiteral("1"));
    type_into("Text1", QStringLiteral("SIM4 odpojen"));
    chain.unplug_after(3);
    click("Command7");
    finish_commands();
    EXPECT_EQ(status(), QStringLiteral("SIM4 odpojen : CHYBA PORTU"));
    // A handler that sends nothing leaves the status alone.
    type_into("Text13", QStringLiteral("3"));
    click("Command2");
    EXPECT_EQ(status(), QStringLiteral("SIM4 odpojen : CHYBA PORTU"));
}

// Quitting and closing the window with a failed port release it all the same.
TEST_F(PortFailure, LeavingWithAFailedPortReleasesIt)
{
    const std::function<void()> ways[] = {
        [this] { click("Command3"); },
        [this] { window->close(); },
    };
    for (const auto& leave : ways) {
        make_window();
        sim::VirtualChain& chain = open_chain(4);
        type_into("Text4", QStringLiteral("4"));
        chain.unplug_after(40);
        click("Command5");
        finish_commands();
        ASSERT_EQ(status(), QStringLiteral("SIM4 : CHYBA PORTU"));
        leave();
        EXPECT_FALSE(port->is_open());
        EXPECT_EQ(port->virtual_chain(), nullptr);

        chain.replug();
        make_window();
        open_chain(4);
        EXPECT_EQ(status(), QStringLiteral("SIM4 : OTEVŘEN"));
        EXPECT_TRUE(all_at_rest(chain));
    }
}

}  // namespace
}  // namespace panel_testing
