#include "port/line_device.h"
#include "sim/virtual_chain.h"
#include "support/recording.h"
#include "support/session.h"
#include "support/virtual_bench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::session;
using testing_support::VirtualBench;

TEST(VirtualExclusive, HeldSim4RefusesASecondOpenWithAReason)
{
    VirtualBench bench(4);
    port::Port& port = bench.port;
    sim::VirtualChain* chain = &bench.chain();

    const auto second = port::open_virtual_port(*chain, bench.counter);
    EXPECT_EQ(second.device, nullptr);
    EXPECT_EQ(second.error, "používá ho jiný program (Device or resource busy)");

    // The holder still drives the chain.
    port.dtr(1);
    EXPECT_TRUE(chain->level(sim::Line::clk));
    port.dtr(0);
    EXPECT_FALSE(chain->level(sim::Line::clk));
    EXPECT_FALSE(port.line_fault());

    port.com_close();
    auto after_release = port::open_virtual_port(*chain, bench.counter);
    EXPECT_NE(after_release.device, nullptr) << after_release.error;
}

// The virtual chain's adapter pulled at every line call of a session: the session runs
// to its end, the fault shows, the port cannot be opened while it is out, and once it
// is back a reopen leaves the lines at rest and the chain takes words again.
TEST(VirtualFault, UnpluggingAtAnyLineCallIsSurvivedAndReplugRecovers)
{
    VirtualBench bench(4, 10'000);  // 1 ms a read: waits end after a few reads
    port::Port& port = bench.port;
    sim::VirtualChain* chain = &bench.chain();
    session(port, bench.clock);
    ASSERT_FALSE(port.line_fault());
    const std::uint64_t total = chain->line_calls();
    port.com_close();
    RecordProperty("faults_injected", std::to_string(total + 1));

    for (std::uint64_t good = 0; good <= total; ++good) {
        SCOPED_TRACE("unplugged after " + std::to_string(good) + " line calls");
        chain->reset();
        ASSERT_GT(port.com_open("SIM4"), 0);
        chain->unplug_after(good);
        session(port, bench.clock);
        EXPECT_EQ(port.line_fault(), good < total);
        port.com_close();

        EXPECT_EQ(port.com_open("SIM4"), 0);
        EXPECT_EQ(port.open_error(), "zařízení není připojeno (No such device)");
        chain->replug();
        ASSERT_GT(port.com_open("SIM4"), 0);
        EXPECT_FALSE(port.line_fault());
        EXPECT_TRUE(testing_support::all_at_rest(*chain));
        auto link = bench.link();
        chain::broadcast(link, chip::reg::display_test, 1, 4);
        for (int module = 1; module <= 4; ++module)
            EXPECT_TRUE(chain->chips().module(module).testing()) << "module " << module;
        EXPECT_TRUE(testing_support::all_at_rest(*chain));
        EXPECT_TRUE(chain->violations().empty()) << sim::describe(chain->violations().front());
        port.com_close();
    }
}

}  // namespace
