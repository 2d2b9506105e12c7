#include "port/device_names.h"
#include "port/module1.h"
#include "sim/virtual_chain.h"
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
    void SetUp() override
    {
        Module1::com_close();
        chain_ = sim::virtual_chain(4);
        chain_->reset();
    }
    void TearDown() override { Module1::com_close(); }

    sim::VirtualChain* chain_ = nullptr;
};

TEST_F(PortLines, OpenVirtualPortDrivesItsChain)
{
    EXPECT_GT(Module1::com_open("SIM4:9600,N,8,1"), 0);
    EXPECT_TRUE(Module1::open_error().empty());
    EXPECT_EQ(sim::open_virtual_chain(), chain_);
    Module1::dtr(1);
    Module1::rts(1);
    Module1::txd(1);
    EXPECT_TRUE(chain_->level(Line::dtr));
    EXPECT_TRUE(chain_->level(Line::rts));
    EXPECT_TRUE(chain_->level(Line::txd));
    // Only exactly 1 sets a line.
    for (int state : {0, -1, 2}) {
        Module1::dtr(1);
        Module1::dtr(static_cast<std::int16_t>(state));
        EXPECT_FALSE(chain_->level(Line::dtr)) << state;
    }
}

TEST_F(PortLines, LineCallsBeforeOpenAndAfterCloseChangeNothing)
{
    Module1::dtr(1);
    EXPECT_TRUE(chain_->events().empty());
    ASSERT_GT(Module1::com_open("SIM4"), 0);
    Module1::com_close();
    Module1::com_close();  // twice is harmless
    const auto recorded = chain_->events().size();
    Module1::dtr(1);
    Module1::rts(1);
    Module1::txd(1);
    EXPECT_EQ(chain_->events().size(), recorded);
    EXPECT_EQ(sim::open_virtual_chain(), nullptr);
}

TEST_F(PortLines, SecondOpenReleasesTheFirstHandle)
{
    ASSERT_GT(Module1::com_open("SIM4"), 0);
    // The chain admits one open at a time, so this succeeds only if the first was released.
    EXPECT_GT(Module1::com_open("SIM4"), 0);
    // Switching to another port releases the chain too.
    EXPECT_GT(Module1::com_open("SIM2"), 0);
    EXPECT_FALSE(chain_->is_open());
    Module1::com_close();
    EXPECT_EQ(sim::open_virtual_chain(), nullptr);
}

TEST_F(PortLines, OpeningLeavesTheLinesAtRest)
{
    ASSERT_GT(Module1::com_open("SIM4"), 0);
    Module1::dtr(1);
    Module1::txd(1);
    Module1::com_close();  // a real chain keeps its levels while nobody drives it
    ASSERT_GT(Module1::com_open("SIM4"), 0);
    EXPECT_TRUE(testing_support::all_at_rest(*chain_));
}

TEST_F(PortLines, FailedOpensLeaveThePortClosedWithAReason)
{
    for (const char* setting : {"COM", "", "XYZ9", "SIM0", "../etc/passwd"}) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(Module1::com_open(setting), 0);
        EXPECT_EQ(Module1::com_handle, nullptr);
        EXPECT_FALSE(Module1::open_error().empty());
        Module1::dtr(1);  // harmless
    }
}

TEST_F(PortLines, InputsOfAVirtualChainReadOff)
{
    EXPECT_EQ(Module1::modem_inputs(), 0);  // closed: reads as all off
    ASSERT_GT(Module1::com_open("SIM4"), 0);
    EXPECT_EQ(Module1::modem_inputs(), 0);
    EXPECT_EQ(Module1::cts() + Module1::dsr() + Module1::ring() + Module1::dcd(), 0);
}

// A device that reports fixed inputs, to check the status word's bit layout.
class FixedInputs final : public port::LineDevice {
public:
    explicit FixedInputs(std::uint32_t status) : status_(status) {}
    bool set_dtr(bool) override { return true; }
    bool set_rts(bool) override { return true; }
    bool set_break(bool) override { return true; }
    std::optional<std::uint32_t> modem_status() override { return status_; }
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
        Module1::com_handle = std::make_unique<FixedInputs>(c.status);
        EXPECT_EQ(Module1::modem_inputs(), c.inputs);
        EXPECT_EQ(Module1::cts(), c.cts);
        EXPECT_EQ(Module1::dsr(), c.dsr);
        EXPECT_EQ(Module1::ring(), c.ring);
        EXPECT_EQ(Module1::dcd(), c.dcd);
    }
}

}  // namespace
