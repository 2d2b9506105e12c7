// The loop back through DOUT and the adapters between port and chain: what the chips
// take on each rising CLK edge, what DOUT puts out and what each input reads; the edges
// the system makes as it opens a port, and a character's LOAD without break.
#include "chip/registers.h"
#include "sim/adapter.h"
#include "sim/virtual_chain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using chip::Input;
using sim::Line;

constexpr std::uint64_t ms = 1'000'000;

// One bit a millisecond: DIN set, CLK up 10 ns later for half a millisecond. Rising
// edge k is at 11 ns + k ms.
struct Driver {
    sim::VirtualChain& chain;
    std::uint64_t t = 1;

    void bit(bool level)
    {
        chain.drive(Line::din, level, t);
        chain.drive(Line::clk, true, t + 10);
        chain.drive(Line::clk, false, t + 10 + ms / 2);
        t += ms;
    }
};

TEST(Loop, DoutPutsOutEachBitOnTheFallingEdgeSixteenClocksPerModuleLater)
{
    for (int modules : {1, 3, sim::VirtualChain::max_modules}) {
        SCOPED_TRACE(modules);
        sim::VirtualChain chain(modules);
        ASSERT_TRUE(chain.open(0));
        Driver driver{chain};
        const auto delay = static_cast<std::size_t>(16 * modules - 1);
        // A single 1 on edge 0, zeros after it: DOUT is high after exactly one falling edge.
        std::vector<bool> seen;
        std::vector<bool> before_fall;
        for (std::size_t k = 0; k < delay + 3; ++k) {
            chain.drive(Line::din, k == 0, driver.t);
            chain.drive(Line::clk, true, driver.t += 10);
            before_fall.push_back(chain.level(Line::dout));
            chain.drive(Line::clk, false, driver.t += ms);
            seen.push_back(chain.level(Line::dout));
        }
        for (std::size_t k = 0; k < seen.size(); ++k) {
            EXPECT_EQ(seen[k], k == delay) << "after falling edge " << k;
            EXPECT_FALSE(before_fall[k] && k == delay) << "DOUT changed on the rising edge";
        }
        // In the record: DOUT rose and fell at the falling CLK edges.
        std::vector<sim::LineEvent> dout;
        for (const auto& event : chain.events())
            if (event.line == Line::dout)
                dout.push_back(event);
        ASSERT_EQ(dout.size(), 2u);
        EXPECT_TRUE(dout[0].level);
        EXPECT_FALSE(dout[1].level);
        EXPECT_EQ(dout[1].t_ns - dout[0].t_ns, ms + 10);
        EXPECT_EQ(chain.line_calls(), 3 * seen.size());
    }
}

TEST(Loop, InputsReadDoutWhereItIsWiredAndTheAdapterTurnsThemOver)
{
    const Input inputs[] = {Input::cts, Input::dsr, Input::dcd, Input::ri};
    for (Input wired : {Input::none, Input::cts, Input::dsr, Input::dcd, Input::ri})
        for (bool inverted : {false, true})
            for (bool dout : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "wired to " << chip::input_name(wired) << ", inverted "
                                                  << inverted << ", DOUT " << dout);
                sim::VirtualChain chain(1);
                chain.set_dout_wired(wired);
                chain.set_adapter(sim::adapter_of(inverted ? sim::AdapterKind::inverted : sim::AdapterKind::ideal));
                ASSERT_TRUE(chain.open(0));
                Driver driver{chain};
                for (int k = 0; k < 16; ++k)
                    driver.bit(dout);
                ASSERT_EQ(chain.level(Line::dout), dout);
                for (Input input : inputs)
                    EXPECT_EQ(chain.input(input), (input == wired && dout) != inverted) << chip::input_name(input);
                EXPECT_FALSE(chain.input(Input::none));
            }
}

// The bits the chips took, as DIN stood at each rising CLK edge.
std::vector<bool> taken(const sim::VirtualChain& chain)
{
    std::vector<bool> bits;
    bool din = false;
    for (const auto& event : chain.events()) {
        if (event.line == Line::din)
            din = event.level;
        if (event.line == Line::clk && event.level)
            bits.push_back(din);
    }
    return bits;
}

TEST(Adapter, BreakThatEndsByItselfCutsLongRunsOfOnes)
{
    sim::VirtualChain chain(1);
    chain.set_adapter(sim::adapter_of(sim::AdapterKind::short_break));
    ASSERT_TRUE(chain.open(0));
    Driver driver{chain};
    // 30 ones a millisecond apart: the break ends 20 ms after it was set,
    // however often it is set again meanwhile.
    for (int k = 0; k < 30; ++k)
        driver.bit(true);
    driver.bit(false);
    driver.bit(true);  // set anew after a clear: a new break
    const auto bits = taken(chain);
    for (std::size_t k = 0; k < 30; ++k)
        EXPECT_EQ(bits[k], k < 20) << k;
    EXPECT_FALSE(bits[30]);
    EXPECT_TRUE(bits[31]);

    // DIN fell on its own exactly 20 ms after the set, while CLK was low.
    std::vector<sim::LineEvent> din;
    for (const auto& event : chain.events())
        if (event.line == Line::din && !event.level)
            din.push_back(event);
    ASSERT_FALSE(din.empty());
    EXPECT_EQ(din.front().t_ns, 1 + 20 * ms);
    EXPECT_TRUE(chain.violations().empty());
    EXPECT_EQ(chain.line_calls(), 3u * 32u);
}

TEST(Adapter, BreakAsOneSlowCharacterSmearsOnesOverTheBitsAfterThem)
{
    sim::VirtualChain chain(1);
    chain.set_adapter(sim::adapter_of(sim::AdapterKind::slow_break));
    ASSERT_TRUE(chain.open(0));
    Driver driver{chain};
    driver.bit(true);  // starts a 200 ms pulse that the clear of the next bit cannot end
    for (int k = 1; k < 250; ++k)
        driver.bit(k == 100);  // set again during the pulse: no second pulse, no longer one
    const auto bits = taken(chain);
    std::size_t ones = 0;
    while (ones < bits.size() && bits[ones])
        ++ones;
    // The pulse runs from 1 ns to 200 ms + 1 ns: bits 0..199.
    EXPECT_EQ(ones, 200u);
    for (std::size_t k = ones; k < bits.size(); ++k)
        EXPECT_FALSE(bits[k]) << k;
    EXPECT_FALSE(chain.level(Line::din));

    // Clearing during a pulse is a call that succeeds and leaves the line up.
    chain.drive(Line::din, true, driver.t);
    chain.drive(Line::din, false, driver.t += 10);
    EXPECT_TRUE(chain.level(Line::din));
    chain.settle(driver.t + 200 * ms);
    EXPECT_FALSE(chain.level(Line::din));
    EXPECT_EQ(chain.events().back().t_ns, driver.t - 10 + 200 * ms);
}

TEST(Adapter, BreakEndingWhileClkIsHighBreaksTheProtocolAndIsNoted)
{
    sim::VirtualChain chain(1);
    chain.set_adapter(sim::adapter_of(sim::AdapterKind::short_break));
    ASSERT_TRUE(chain.open(0));
    chain.drive(Line::din, true, 0);
    chain.drive(Line::clk, true, 19 * ms);
    chain.drive(Line::clk, false, 21 * ms);
    ASSERT_EQ(chain.violations().size(), 1u);
    EXPECT_EQ(chain.violations()[0].rule, sim::Rule::din_changed_during_clk);
    EXPECT_EQ(chain.violations()[0].t_ns, 20 * ms);
}

TEST(Adapter, RefusedBreakChangesNothingButClearingWorks)
{
    sim::VirtualChain chain(2);
    chain.set_adapter(sim::adapter_of(sim::AdapterKind::no_break));
    ASSERT_TRUE(chain.open(0));
    EXPECT_FALSE(chain.drive(Line::din, true, 1));
    EXPECT_FALSE(chain.level(Line::din));
    EXPECT_TRUE(chain.events().empty());
    EXPECT_EQ(chain.line_calls(), 0u);
    EXPECT_TRUE(chain.drive(Line::din, false, 2));
    EXPECT_TRUE(chain.drive(Line::clk, true, 3));
    EXPECT_EQ(chain.line_calls(), 2u);
}

TEST(Adapter, AdapterAndWiringOutlastAPowerCycleThatEndsAPendingPulse)
{
    sim::VirtualChain chain(2);
    const auto slow_break = sim::adapter_of(sim::AdapterKind::slow_break);
    chain.set_adapter(slow_break);
    chain.set_dout_wired(Input::ri);
    ASSERT_TRUE(chain.open(0));
    chain.drive(Line::din, true, 1);
    chain.reset();
    EXPECT_EQ(chain.adapter(), slow_break);
    EXPECT_EQ(chain.dout_wired(), Input::ri);
    EXPECT_FALSE(chain.level(Line::din));
    chain.settle(300 * ms);
    EXPECT_TRUE(chain.events().empty()) << "the pulse of the chain before the power cycle came back";
    chain.rewire(5);
    EXPECT_EQ(chain.adapter(), slow_break);
    EXPECT_EQ(chain.dout_wired(), Input::ri);
}

TEST(Adapter, EveryKindHasANameTheCommandLineFindsItBy)
{
    for (sim::AdapterKind kind : sim::adapter_kinds) {
        EXPECT_EQ(sim::adapter_named(sim::adapter_name(kind)), kind);
        EXPECT_FALSE(sim::adapter_label(kind).empty());
    }
    EXPECT_EQ(sim::adapter_named("slow-lines"), std::nullopt);
    EXPECT_EQ(sim::adapter_of(sim::AdapterKind::ideal), sim::Adapter{});
}

// Opening raises DTR and RTS as the system does, closing drops them; the wires take each
// to its pin, and a TTL adapter puts them out low. On the standard wiring that is one CLK
// and one LOAD edge; without break RTS is DIN, and TXD (LOAD) is not touched.
TEST(SystemEdges, OpenRaisesDtrAndRtsAtTheirPinsAndCloseDropsThem)
{
    struct Case {
        chip::WiringKind wires;
        sim::AdapterKind kind;
        std::size_t latches;  // made by the open
    };
    const Case cases[] = {
        {chip::WiringKind::standard, sim::AdapterKind::rs232, 1},
        {chip::WiringKind::standard, sim::AdapterKind::ttl, 0},  // falling edges; the rest after it rises
        {chip::WiringKind::no_break, sim::AdapterKind::rs232, 0},
        {chip::WiringKind::no_break, sim::AdapterKind::ttl, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(chip::wiring_name(c.wires)) + ", " + std::string(sim::adapter_name(c.kind)));
        sim::VirtualChain chain(2);
        chain.set_adapter(sim::adapter_of(c.kind));
        chain.set_wires(c.wires);
        chain.set_system_edges(true);
        const bool low = sim::adapter_of(c.kind).inverted_outputs;
        ASSERT_TRUE(chain.open(10));
        const Line rts_pin = c.wires == chip::WiringKind::standard ? Line::load : Line::din;
        EXPECT_EQ(chain.level(Line::clk), !low);
        EXPECT_EQ(chain.level(rts_pin), !low);
        EXPECT_EQ(chain.level(c.wires == chip::WiringKind::standard ? Line::din : Line::load), low) << "TXD moved";
        EXPECT_EQ(chain.latches().size(), c.latches);
        chain.close(20);
        EXPECT_EQ(chain.level(Line::clk), low);
        EXPECT_EQ(chain.level(rts_pin), low);
        EXPECT_FALSE(chain.is_open());

        // Off, the lines stay as they were.
        sim::VirtualChain quiet(2);
        quiet.set_adapter(sim::adapter_of(c.kind));
        quiet.set_wires(c.wires);
        quiet.clear_record();  // the TTL adapter's rest levels
        ASSERT_TRUE(quiet.open(10));
        EXPECT_TRUE(quiet.events().empty());
    }
}

// Without break a 0x00 character on TXD is one LOAD pulse: the words shifted in latch.
TEST(SystemEdges, WithoutBreakACharacterOnTxdLatches)
{
    for (sim::AdapterKind kind : {sim::AdapterKind::rs232, sim::AdapterKind::ttl}) {
        SCOPED_TRACE(sim::adapter_name(kind));
        sim::VirtualChain chain(1);
        chain.set_adapter(sim::adapter_of(kind));
        chain.set_wires(chip::WiringKind::no_break);
        ASSERT_TRUE(chain.open(0));
        const bool inverted = sim::adapter_of(kind).inverted_outputs;
        std::uint64_t t = 1;
        const std::uint16_t word = 0x0C01;
        for (int bit = 15; bit >= 0; --bit) {
            chain.drive(chip::Output::rts, (((word >> bit) & 1u) != 0) != inverted, t);
            chain.drive(chip::Output::dtr, true, t += 10);
            chain.drive(chip::Output::dtr, false, t += ms);
        }
        ASSERT_TRUE(chain.send_character(t + ms, t + 2 * ms));
        ASSERT_EQ(chain.latches().size(), 1u);
        EXPECT_EQ(chain.latches()[0].words, std::vector<std::uint16_t>{word});
        EXPECT_EQ(chain.chips().module(1).reg(chip::reg::shutdown), 1);
        EXPECT_EQ(chain.level(Line::load), inverted) << "TXD back at rest after the stop bit";
    }
}

}  // namespace
