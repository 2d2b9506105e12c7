// The port's inputs on the virtual port, a failed read, and the virtual adapter's slow
// line calls, timed on the fake counter.
#include "chain/link.h"
#include "port/port.h"
#include "sim/adapter.h"
#include "support/virtual_bench.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using chip::Input;
using testing_support::VirtualBench;

// Shifts ones until the last module's DOUT is up.
void raise_dout(VirtualBench& bench)
{
    for (int k = 0; k < 16 * bench.chain().modules(); ++k) {
        bench.port.txd(1);
        bench.port.dtr(1);
        bench.port.dtr(0);
    }
    bench.port.txd(0);
}

TEST(PortInputs, TheWiredInputReadsDoutInTheStatusWordAndOnItsOwn)
{
    struct Case {
        Input wired;
        int status_bits;  // modem_inputs(): bit 0 CTS, 1 DSR, 2 RING, 3 RLSD
    };
    const Case cases[] = {{Input::cts, 1}, {Input::dsr, 2}, {Input::ri, 4}, {Input::dcd, 8}, {Input::none, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(chip::input_name(c.wired));
        VirtualBench bench(2);
        bench.chain().set_dout_wired(c.wired);
        EXPECT_EQ(bench.port.modem_inputs(), 0);
        raise_dout(bench);
        EXPECT_EQ(bench.port.modem_inputs(), c.status_bits);
        EXPECT_EQ(bench.port.cts() + 2 * bench.port.dsr() + 4 * bench.port.ring() + 8 * bench.port.dcd(), c.status_bits);
        for (Input input : {Input::cts, Input::dsr, Input::dcd, Input::ri})
            EXPECT_EQ(bench.port.input(input), input == c.wired) << chip::input_name(input);
        EXPECT_EQ(bench.port.input(Input::none), false);
        EXPECT_FALSE(bench.port.line_fault());

        bench.chain().set_adapter(sim::adapter_of(sim::AdapterKind::inverted));
        EXPECT_EQ(bench.port.modem_inputs(), 15 & ~c.status_bits);
    }
}

TEST(PortInputs, AFailedReadIsAFaultLikeAFailedLineCall)
{
    VirtualBench bench(4);
    bench.chain().unplug_after(0);
    EXPECT_EQ(bench.port.input(Input::cts), std::nullopt);
    EXPECT_TRUE(bench.port.line_fault());

    // Each way of reading notes the fault on its own.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        bench.chain().replug();
        ASSERT_GT(bench.port.com_open("SIM4"), 0);
        ASSERT_FALSE(bench.port.line_fault());
        bench.chain().unplug_after(0);
        auto link = bench.link();
        switch (way) {
        case 0: EXPECT_EQ(bench.port.modem_inputs(), 0); break;
        case 1: EXPECT_EQ(bench.port.cts(), 0); break;
        case 2: EXPECT_THROW(link.input(Input::dsr), chain::PortFailed); break;
        }
        EXPECT_TRUE(bench.port.line_fault());
    }

    // A closed port has nothing to fail.
    bench.port.com_close();
    EXPECT_EQ(bench.port.input(Input::cts), false);
    auto link = bench.link();
    EXPECT_FALSE(link.input(Input::cts));
}

TEST(PortInputs, SlowAdapterBlocksEachLineCallForItsTimeOnThePortsCounter)
{
    VirtualBench bench(1);  // the counter moves 10 µs at every read
    bench.chain().set_adapter(sim::adapter_of(sim::AdapterKind::slow_lines));
    const double before = bench.clock.timer_ms();
    bench.port.dtr(1);
    const double took = bench.clock.timer_ms() - before;
    EXPECT_GE(took, 1.0);
    EXPECT_LE(took, 1.0 + 0.04) << "more than the call and a few reads of the fake counter";
    // The line changed as the call returned.
    ASSERT_EQ(bench.chain().events().size(), 1u);
    EXPECT_GE(bench.chain().events()[0].t_ns, 1'000'000u);

    // Reading the inputs is no control transfer: it does not block.
    const double read_from = bench.clock.timer_ms();
    bench.port.cts();
    EXPECT_LT(bench.clock.timer_ms() - read_from, 0.1);

    // Pulses lengthen by the calls: CLK high is the 1 ms wait plus the falling call.
    auto link = bench.link();
    link.clk(false);
    bench.chain().clear_record();
    link.clk(true);
    link.wait_ms(1.0);
    link.clk(false);
    const auto& events = bench.chain().events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_GE(events[1].t_ns - events[0].t_ns, 2'000'000u);
}

}  // namespace
