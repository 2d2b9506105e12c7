#include "port/line_device.h"
#include "port/module1.h"
#include "sim/virtual_chain.h"
#include "support/recording.h"
#include "support/session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::FastClock;
using testing_support::session;

TEST(VirtualExclusive, HeldSim4RefusesASecondOpenWithAReason)
{
    Module1::com_close();
    sim::VirtualChain* chain = sim::virtual_chain(4);
    chain->reset();
    ASSERT_GT(Module1::com_open("SIM4"), 0);

    const auto second = port::open_virtual_port(4);
    EXPECT_EQ(second.device, nullptr);
    EXPECT_EQ(second.error, "Device or resource busy");

    // The holder still drives the chain.
    Module1::dtr(1);
    EXPECT_TRUE(chain->level(sim::Line::dtr));
    Module1::dtr(0);
    EXPECT_FALSE(chain->level(sim::Line::dtr));
    EXPECT_FALSE(Module1::line_fault());

    Module1::com_close();
    auto after_release = port::open_virtual_port(4);
    EXPECT_NE(after_release.device, nullptr) << after_release.error;
}

// The virtual chain's adapter pulled at every line call of a session: the session runs
// to its end, the fault shows, the port cannot be opened while it is out, and once it
// is back a reopen leaves the lines at rest and the chain takes words again.
TEST(VirtualFault, UnpluggingAtAnyLineCallIsSurvivedAndReplugRecovers)
{
    FastClock clock;
    Module1::com_close();
    sim::VirtualChain* chain = sim::virtual_chain(4);
    chain->reset();
    ASSERT_GT(Module1::com_open("SIM4"), 0);
    chain->clear_record();
    session();
    ASSERT_FALSE(Module1::line_fault());
    const std::uint64_t total = chain->events().size();
    Module1::com_close();
    RecordProperty("faults_injected", std::to_string(total + 1));

    for (std::uint64_t good = 0; good <= total; ++good) {
        SCOPED_TRACE("unplugged after " + std::to_string(good) + " line calls");
        chain->reset();
        ASSERT_GT(Module1::com_open("SIM4"), 0);
        chain->unplug_after(good);
        session();
        EXPECT_EQ(Module1::line_fault(), good < total);
        Module1::com_close();

        EXPECT_EQ(Module1::com_open("SIM4"), 0);
        EXPECT_EQ(Module1::open_error(), "No such device");
        chain->replug();
        ASSERT_GT(Module1::com_open("SIM4"), 0);
        EXPECT_FALSE(Module1::line_fault());
        EXPECT_TRUE(testing_support::all_at_rest(*chain));
        chain::broadcast(15, 1, 4);
        for (int module = 1; module <= 4; ++module)
            EXPECT_TRUE(chain->chips().module(module).testing()) << "module " << module;
        EXPECT_TRUE(testing_support::all_at_rest(*chain));
        EXPECT_TRUE(chain->violations().empty()) << chain->violations().front();
        Module1::com_close();
    }
}

}  // namespace
