#include "port/device_names.h"
#include "port/port.h"
#include "port/system_error_text.h"
#include "sim/virtual_chain.h"
#include "timing/stepping_counter.h"
#include "support/recording.h"

#include <gtest/gtest.h>

namespace {

using sim::Line;

TEST(PortNames, FirstFourCharactersCountEvenWithAccents)
{
    EXPECT_EQ(port::first_characters("COM1:9600,N,8,1", 4), "COM1");
    EXPECT_EQ(port::first_characters("COM10", 4), "COM1");
    EXPECT_EQ(port::first_characters("COM", 4), "COM");
    EXPECT_EQ(port::first_characters("", 4), "");
    EXPECT_EQ(port::first_characters("ŘÍZENÍ", 4), "ŘÍZE");
    EXPECT_EQ(port::first_characters("A\xC5", 4), "A\xC5");  // a cut sequence stays in bounds
}

TEST(PortNames, VirtualChainsAreSim1ToSim9)
{
    EXPECT_EQ(port::virtual_modules("SIM4"), 4);
    EXPECT_EQ(port::virtual_modules("sim9"), 9);
    EXPECT_EQ(port::virtual_modules("SIM0"), std::nullopt);
    EXPECT_EQ(port::virtual_modules("SIM"), std::nullopt);
    EXPECT_EQ(port::virtual_modules("SIMX"), std::nullopt);
}

class PortLines : public ::testing::Test {
protected:
    timing::SteppingCounter counter_;
    sim::VirtualChains chains_;
    port::Port port_{counter_, &chains_};
    sim::VirtualChain* chain_ = chains_.chain(4);
};

TEST_F(PortLines, OpenVirtualPortDrivesItsChain)
{
    EXPECT_GT(port_.com_open("SIM4:9600,N,8,1"), 0);
    EXPECT_TRUE(port_.open_error().empty());
    EXPECT_EQ(port_.virtual_chain(), chain_);
    port_.dtr(1);
    port_.rts(1);
    port_.txd(1);
    EXPECT_TRUE(chain_->level(Line::clk));
    EXPECT_TRUE(chain_->level(Line::load));
    EXPECT_TRUE(chain_->level(Line::din));
    // Only exactly 1 sets a line.
    for (int state : {0, -1, 2}) {
        port_.dtr(1);
        port_.dtr(static_cast<std::int16_t>(state));
        EXPECT_FALSE(chain_->level(Line::clk)) << state;
    }
}

TEST_F(PortLines, LineCallsBeforeOpenAndAfterCloseChangeNothing)
{
    port_.dtr(1);
    EXPECT_TRUE(chain_->events().empty());
    ASSERT_GT(port_.com_open("SIM4"), 0);
    port_.com_close();
    port_.com_close();  // twice is harmless
    const auto recorded = chain_->events().size();
    port_.dtr(1);
    port_.rts(1);
    port_.txd(1);
    EXPECT_EQ(chain_->events().size(), recorded);
    EXPECT_EQ(port_.virtual_chain(), nullptr);
}

TEST_F(PortLines, SecondOpenReleasesTheFirstHandle)
{
    ASSERT_GT(port_.com_open("SIM4"), 0);
    // The chain admits one open at a time, so this succeeds only if the first was released.
    EXPECT_GT(port_.com_open("SIM4"), 0);
    // Switching to another port releases the chain too.
    EXPECT_GT(port_.com_open("SIM2"), 0);
    EXPECT_FALSE(chain_->is_open());
    port_.com_close();
    EXPECT_EQ(port_.virtual_chain(), nullptr);
}

TEST_F(PortLines, OpeningLeavesTheLinesAtRest)
{
    ASSERT_GT(port_.com_open("SIM4"), 0);
    port_.dtr(1);
    port_.txd(1);
    port_.com_close();  // a real chain keeps its levels while nobody drives it
    ASSERT_GT(port_.com_open("SIM4"), 0);
    EXPECT_TRUE(testing_support::all_at_rest(*chain_));
}

TEST_F(PortLines, FailedOpensLeaveThePortClosedWithAReason)
{
    // None of these names a device: each says so and where the virtual ports are.
    for (const char* setting : {"COM", "", "XYZ9", "SIM0", "../etc/passwd"}) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(port_.com_open(setting), 0);
        EXPECT_FALSE(port_.is_open());
        EXPECT_TRUE(port_.open_error().starts_with("neexistuje (")) << port_.open_error();
        EXPECT_TRUE(port_.open_error().ends_with(port::virtual_port_hint)) << port_.open_error();
        port_.dtr(1);  // harmless
    }
    // A program without virtual chains refuses SIM4 the same way.
    port::Port without_chains(counter_, nullptr);
    EXPECT_EQ(without_chains.com_open("SIM4"), 0);
    EXPECT_TRUE(without_chains.open_error().ends_with(port::virtual_port_hint)) << without_chains.open_error();
}

TEST_F(PortLines, InputsOfAVirtualChainReadOff)
{
    EXPECT_EQ(port_.modem_inputs(), 0);  // closed: reads as all off
    ASSERT_GT(port_.com_open("SIM4"), 0);
    EXPECT_EQ(port_.modem_inputs(), 0);
    EXPECT_EQ(port_.cts() + port_.dsr() + port_.ring() + port_.dcd(), 0);
}

// A device that reports fixed inputs, to check the status word's bit layout.
class FixedInputs final : public port::LineDevice {
public:
    explicit FixedInputs(std::uint32_t status) : status_(status) {}
    bool set_dtr(bool) override { return true; }
    bool set_rts(bool) override { return true; }
    bool set_break(bool) override { return true; }
    std::optional<std::uint32_t> modem_status() override { return status_; }
    bool send_zero_byte(std::uint32_t) override { return true; }
    std::uint32_t status_;
};

TEST_F(PortLines, InputReadersDecodeTheModemStatusWord)
{
    struct Case {
        std::uint32_t status;
        int inputs, cts, dsr, ring, dcd;
    };
    const Case cases[] = {
        {0x00, 0, 0, 0, 0, 0},  {0x10, 1, 1, 0, 0, 0}, {0x20, 2, 0, 1, 0, 0},
        {0x40, 4, 0, 0, 1, 0},  {0x80, 8, 0, 0, 0, 1}, {0xF0, 15, 1, 1, 1, 1},
        {0x10F, 0, 0, 0, 0, 0},  // bits outside 4..7 count for nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        port::Opened fixed;
        fixed.device = std::make_unique<FixedInputs>(c.status);
        fixed.handle = 1;
        port_.open_device(std::move(fixed));
        EXPECT_EQ(port_.modem_inputs(), c.inputs);
        EXPECT_EQ(port_.cts(), c.cts);
        EXPECT_EQ(port_.dsr(), c.dsr);
        EXPECT_EQ(port_.ring(), c.ring);
        EXPECT_EQ(port_.dcd(), c.dcd);
    }
}

}  // namespace
