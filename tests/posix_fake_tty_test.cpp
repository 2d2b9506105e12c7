// The POSIX backend driving a virtual chain through a fake tty: the backend's real code
// (its ioctls, its character, its rate and its waits) against chips that judge every
// edge, in both wirings and both level presets.
#include "chain/commands.h"
#include "chain/module_commands.h"
#include "chain/park_words.h"
#include "chip/registers.h"
#include "port/device_posix.h"
#include "port/port.h"
#include "timing/clock.h"
#include "timing/stepping_counter.h"
#include "support/fake_tty.h"
#include "support/pseudo_terminal.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using testing_support::FakeTty;
using testing_support::PseudoTerminal;

// A port on the pseudo-terminal, its calls carried to `chain` by the fake; the chain's
// open raises DTR and RTS, as Linux does.
struct TtyBench {
    explicit TtyBench(int modules, sim::AdapterKind adapter = sim::AdapterKind::rs232,
                      chip::WiringKind wires = chip::WiringKind::standard)
        : chain(modules)
    {
        chain.set_adapter(sim::adapter_of(adapter));
        chain.set_wires(wires);
        chain.set_system_edges(true);
        clock.timer_init();
    }

    // Opened and its lines rested, as the program does; what the open's edges did is
    // left out of what a test counts from then on.
    bool open()
    {
        port.open_device(port::posix::open_tty(pty.path()));
        port.rest_lines();
        latched_at_open = chain.latches().size();
        breaches_at_open = chain.violations().size();
        return port.is_open();
    }
    std::size_t loads_since_open() const { return chain.latches().size() - latched_at_open; }
    std::vector<sim::Violation> breaches_since_open() const
    {
        const auto all = chain.violations();
        return {all.begin() + static_cast<std::ptrdiff_t>(breaches_at_open), all.end()};
    }

    PseudoTerminal pty;
    timing::SteppingCounter counter{10'000'000, 0, 100};
    timing::Clock clock{counter};
    sim::VirtualChain chain;
    FakeTty tty{chain, counter};
    port::Port port{counter, nullptr};
    std::size_t latched_at_open = 0;
    std::size_t breaches_at_open = 0;
};

chip::Hookup hookup_for(sim::AdapterKind adapter, chip::WiringKind wires)
{
    chip::Hookup hookup;
    hookup.wiring = chip::wiring_of(wires, chip::Input::cts);
    hookup.levels.preset = adapter == sim::AdapterKind::ttl ? chip::LevelPreset::ttl : chip::LevelPreset::rs232;
    return hookup;
}

// Settings another program leaves on the tty before this one opens it.
template <class Change> bool leave_settings(const std::string& path, Change change)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios left{};
    bool set = fd >= 0 && ::tcgetattr(fd, &left) == 0;
    if (set) {
        change(left);
        set = ::tcsetattr(fd, TCSANOW, &left) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    return set;
}

constexpr std::uint8_t digit_2 = 0x5B;  // "5" in segments
constexpr chain::Word last_only{chip::reg::digit(7), 0x42};

TEST(PosixFakeTty, CommandsLandExactlyTheirWordsInEveryWiringAndLevel)
{
    const sim::AdapterKind adapters[] = {sim::AdapterKind::rs232, sim::AdapterKind::ttl};
    const chip::WiringKind wirings[] = {chip::WiringKind::standard, chip::WiringKind::no_break};
    for (const auto adapter : adapters)
        for (const auto wires : wirings)
            for (const int modules : {1, 4, 9}) {
                SCOPED_TRACE(std::string(sim::adapter_name(adapter)) + ", " +
                             std::string(chip::wiring_name(wires)) + ", " + std::to_string(modules) + " modules");
                TtyBench bench(modules, adapter, wires);
                ASSERT_TRUE(bench.open()) << bench.port.open_error();
                chain::Link link(bench.port, bench.clock, nullptr, hookup_for(adapter, wires));
                const auto n = static_cast<std::uint64_t>(modules);
                // DISPLEJ ZAP, a digit in every module, then a word for the last module alone.
                ASSERT_EQ(chain::run(link, [n](chain::Link& l) { chain::broadcast(l, chip::reg::shutdown, 1, n); }),
                          chain::Outcome::done);
                ASSERT_EQ(chain::run(link, [n](chain::Link& l) { chain::broadcast(l, chip::reg::digit(2), digit_2, n); }),
                          chain::Outcome::done);
                ASSERT_EQ(chain::run(link, [n](chain::Link& l) { chain::write_module(l, n, n, last_only); }),
                          chain::Outcome::done);
                EXPECT_FALSE(bench.port.line_fault());

                const sim::ChipChain chips = bench.chain.chips();
                for (int m = 1; m <= modules; ++m) {
                    SCOPED_TRACE("module " + std::to_string(m));
                    std::array<std::uint8_t, 16> expected{};
                    expected[chip::reg::shutdown] = 1;
                    expected[chip::reg::digit(2)] = digit_2;
                    if (m == modules)
                        expected[last_only.address] = last_only.data;
                    EXPECT_EQ(chips.module(m).registers, expected);
                }
                for (const auto& violation : bench.breaches_since_open())
                    ADD_FAILURE() << sim::describe(violation);

                // One load a word: LOAD's character in the wiring without break, RTS otherwise.
                const auto loads = bench.loads_since_open();
                EXPECT_EQ(loads, 2 * n + 1);
                const FakeTty& tty = bench.tty;
                EXPECT_EQ(tty.characters().size(), wires == chip::WiringKind::no_break ? loads : 0u);
                EXPECT_EQ(tty.other_writes(), 0);
                EXPECT_EQ(tty.characters_during_clk(), 0);
                EXPECT_EQ(tty.calls_before_character_left(), 0);
                for (const auto& character : tty.characters()) {
                    EXPECT_EQ(character.rate, port::default_baud);
                    EXPECT_EQ(character.settings.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t{CS8});
                }
            }
}

// A TTL adapter driven with RS-232 levels: every data bit reaches the chips inverted,
// DISPLEJ ZAP (0C01) lands as F3FE, and nothing refuses it.
TEST(PosixFakeTty, ATtlAdapterDrivenAtRs232LevelsLandsEveryBitInverted)
{
    for (const auto wires : {chip::WiringKind::standard, chip::WiringKind::no_break}) {
        SCOPED_TRACE(chip::wiring_name(wires));
        TtyBench bench(4, sim::AdapterKind::ttl, wires);
        ASSERT_TRUE(bench.open());
        chain::Link link(bench.port, bench.clock, nullptr, hookup_for(sim::AdapterKind::rs232, wires));
        ASSERT_EQ(chain::run(link, [](chain::Link& l) { chain::broadcast(l, chip::reg::shutdown, 1, 4); }),
                  chain::Outcome::done);
        EXPECT_FALSE(bench.port.line_fault());
        for (int m = 1; m <= 4; ++m) {
            const sim::Max7219 chip = bench.chain.chips().module(m);
            EXPECT_TRUE(chip.in_shutdown()) << "module " << m;
            EXPECT_EQ(chip.digit(2), 0xFE) << "module " << m;
        }
    }
}

// Linux raises DTR and RTS when the tty opens and drops them when it closes (HUPCL):
// the edges the program does not choose reach the chips through the fake as well.
TEST(PosixFakeTty, OpeningRaisesDtrAndRtsAndClosingDropsThem)
{
    for (const auto adapter : {sim::AdapterKind::rs232, sim::AdapterKind::ttl})
        for (const auto wires : {chip::WiringKind::standard, chip::WiringKind::no_break}) {
            SCOPED_TRACE(std::string(sim::adapter_name(adapter)) + ", " + std::string(chip::wiring_name(wires)));
            TtyBench bench(1, adapter, wires);
            const bool set_is_high = !sim::adapter_of(adapter).inverted_outputs;
            const chip::Wiring wiring = chip::wiring_of(wires, chip::Input::cts);
            const auto pin_of = [&wiring](chip::Output line) {
                return line == wiring.clk ? chip::Line::clk : line == wiring.din ? chip::Line::din : chip::Line::load;
            };
            bench.port.open_device(port::posix::open_tty(bench.pty.path()));
            ASSERT_TRUE(bench.port.is_open()) << bench.port.open_error();
            auto levels = bench.chain.levels();
            EXPECT_EQ(levels[pin_of(chip::Output::dtr)], set_is_high);
            EXPECT_EQ(levels[pin_of(chip::Output::rts)], set_is_high);
            EXPECT_EQ(levels[pin_of(chip::Output::txd)], !set_is_high) << "TXD idles out of break";
            bench.port.com_close();
            levels = bench.chain.levels();
            EXPECT_EQ(levels[pin_of(chip::Output::dtr)], !set_is_high);
            EXPECT_EQ(levels[pin_of(chip::Output::rts)], !set_is_high);
            EXPECT_FALSE(bench.chain.is_open());
        }
}

// After DISPLEJ ZAP, the harmless words shifted in before the close leave the edges of
// the next open (DTR and RTS raised by the system, then the program's rest) nothing
// that shows to latch, in both presets and wirings; without them the standard wiring's
// open latches the word shifted by one bit.
TEST(PosixFakeTty, ReopeningAfterTheHarmlessWordsLatchesNothingThatShows)
{
    for (const auto adapter : {sim::AdapterKind::rs232, sim::AdapterKind::ttl})
        for (const auto wires : {chip::WiringKind::standard, chip::WiringKind::no_break})
            for (const bool parked : {true, false}) {
                SCOPED_TRACE(std::string(sim::adapter_name(adapter)) + ", " + std::string(chip::wiring_name(wires)) +
                             (parked ? ", parked" : ", not parked"));
                TtyBench bench(4, adapter, wires);
                ASSERT_TRUE(bench.open());
                chain::Link link(bench.port, bench.clock, nullptr, hookup_for(adapter, wires));
                ASSERT_EQ(chain::run(link, [](chain::Link& l) { chain::broadcast(l, chip::reg::shutdown, 1, 4); }),
                          chain::Outcome::done);
                if (parked) {
                    ASSERT_EQ(chain::run(link, [](chain::Link& l) { chain::park_words(l, 4); }), chain::Outcome::done);
                }
                const sim::ChipChain before = bench.chain.chips();
                bench.port.com_close();
                ASSERT_TRUE(bench.open());
                bench.port.com_close();
                const sim::ChipChain after = bench.chain.chips();
                bool same = true;
                for (int m = 1; m <= 4; ++m)
                    same = same && after.module(m).registers == before.module(m).registers;
                // Without break, RTS is DIN and LOAD is a character: the open latches nothing.
                EXPECT_EQ(same, parked || wires == chip::WiringKind::no_break);
            }
}

TEST(PosixFakeTty, TheCharacterGoesAtTheNearestStandardRateAndLeavesTheModemLinesAlone)
{
    struct Case {
        std::uint32_t asked;
        std::uint32_t sent;
    };
    const Case cases[] = {{9600, 9600},     {10000, 9600},    {19200, 19200}, {115200, 115200},
                          {250000, 115200}, {1200, 1200},     {45, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        TtyBench bench(1);
        // Settings another program left behind: hardware and software flow control, 7E2,
        // HUPCL, some other rate.
        ASSERT_TRUE(leave_settings(bench.pty.path(), [](termios& left) {
            left.c_cflag = (left.c_cflag & ~tcflag_t{CSIZE}) | CS7 | PARENB | CSTOPB | CRTSCTS | HUPCL;
            left.c_iflag |= IXON | IXOFF;
            ::cfsetospeed(&left, B4800);
            ::cfsetispeed(&left, B4800);
        }));
        auto opened = port::posix::open_tty(bench.pty.path());
        ASSERT_NE(opened.device, nullptr) << opened.error;
        const int modem_calls = bench.tty.modem_line_calls();
        ASSERT_TRUE(opened.device->send_zero_byte(c.asked));
        ASSERT_TRUE(opened.device->send_zero_byte(c.asked));

        const FakeTty& tty = bench.tty;
        ASSERT_EQ(tty.characters().size(), 2u);
        EXPECT_EQ(tty.other_writes(), 0);
        EXPECT_EQ(tty.modem_line_calls(), modem_calls) << "setting the rate moved DTR or RTS";
        for (const auto& character : tty.characters()) {
            EXPECT_EQ(character.rate, c.sent);
            const termios& s = character.settings;
            EXPECT_EQ(s.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t{CS8});
            EXPECT_NE(s.c_cflag & HUPCL, 0u) << "HUPCL belongs to the close";
            EXPECT_NE(s.c_cflag & CLOCAL, 0u);
            EXPECT_EQ(s.c_iflag & (IXON | IXOFF), 0u);
        }
        // Each call waits at least the whole character, stop bit included.
        EXPECT_GE(tty.waited_ns(), 2 * 10 * (1'000'000'000ull / c.sent));
        EXPECT_EQ(tty.calls_before_character_left(), 0);
    }
    TtyBench bench(1);
    auto opened = port::posix::open_tty(bench.pty.path());
    ASSERT_NE(opened.device, nullptr) << opened.error;
    EXPECT_FALSE(opened.device->send_zero_byte(0));
    EXPECT_EQ(bench.tty.writes(), 0);
}

TEST(PosixFakeTty, AFailedWriteOrDrainIsAFailedLineCall)
{
    struct Case {
        const char* what;
        std::deque<int> write_errors;  // 0: nothing written
        std::deque<int> drain_errors;
        bool sent;
        int writes;
    };
    const Case cases[] = {
        {"adapter gone", {EIO}, {}, false, 1},
        {"nothing written", {0}, {}, false, 1},
        {"interrupted, then written", {EINTR}, {}, true, 2},
        {"queue full once", {EAGAIN}, {}, true, 2},
        {"queue full twice", {EAGAIN, EAGAIN}, {}, false, 2},
        {"queue full, then the adapter gone", {EAGAIN}, {ENXIO}, false, 1},
        {"drain fails", {}, {EIO}, false, 1},
        {"drain interrupted", {}, {EINTR}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TtyBench bench(1);
        ASSERT_TRUE(bench.open());
        bench.tty.fail_writes(c.write_errors);
        bench.tty.fail_drains(c.drain_errors);
        EXPECT_EQ(bench.port.send_character(), c.sent);
        EXPECT_EQ(bench.port.line_fault(), !c.sent);
        EXPECT_EQ(bench.tty.writes(), c.writes);
    }

    // Mid-command: nothing latches, the command ends as a port failure, the lines rest.
    TtyBench bench(4, sim::AdapterKind::rs232, chip::WiringKind::no_break);
    ASSERT_TRUE(bench.open());
    bench.tty.fail_writes({EIO});
    chain::Link link(bench.port, bench.clock, nullptr, hookup_for(sim::AdapterKind::rs232, chip::WiringKind::no_break));
    EXPECT_EQ(chain::run(link, [](chain::Link& l) { chain::broadcast(l, chip::reg::shutdown, 1, 4); }),
              chain::Outcome::port_failed);
    EXPECT_EQ(bench.loads_since_open(), 0u);
    EXPECT_EQ(bench.tty.writes(), 1);
    const auto levels = bench.chain.levels();
    EXPECT_FALSE(levels[chip::Line::clk]);
    EXPECT_FALSE(levels[chip::Line::din]);
    EXPECT_FALSE(levels[chip::Line::load]);
}

// A tty class folder of the test's own, where each device names its driver.
class PosixTtyDriver : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        port::posix::set_tty_class_path(folder.string());
    }
    void TearDown() override
    {
        port::posix::set_tty_class_path("/sys/class/tty");
        TempFolderTest::TearDown();
    }
    void list(const std::string& device_path, const std::string& driver)
    {
        const auto entry = folder / std::filesystem::path(device_path).filename() / "device";
        std::filesystem::create_directories(entry);
        std::filesystem::remove(entry / "driver");
        std::filesystem::create_symlink("../../../bus/usb-serial/drivers/" + driver, entry / "driver");
    }
};

TEST_F(PosixTtyDriver, TheDriverIsFoundThroughLinksToTheDevice)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty()) << pty.error();
    list(pty.path(), "ch341-uart");
    EXPECT_EQ(port::posix::tty_driver(pty.path()), "ch341-uart");
    const auto by_id = folder / "usb-1a86_USB_Serial-if00-port0";
    std::filesystem::create_symlink(pty.path(), by_id);
    EXPECT_EQ(port::posix::tty_driver(by_id.string()), "ch341-uart");
    EXPECT_EQ(port::posix::tty_driver("/dev/bodosvit-no-such-port"), "");

    struct Case {
        const char* driver;
        bool reaches_wire;
    };
    const Case cases[] = {{"serial8250", true}, {"serial", true},   {"ftdi_sio", true}, {"cp210x", true},
                          {"ch341-uart", false}, {"pl2303", false}, {"cdc_acm", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(port::posix::drain_reaches_wire(c.driver), c.reaches_wire) << c.driver;
}

// A driver whose tcdrain waits for the wire needs no wait on top; any other gets the
// whole character and a margin. Either way no line call comes before the stop bit left.
TEST_F(PosixTtyDriver, OnlyADriverThatDrainsToTheWireGoesWithoutTheWaitOnTop)
{
    for (const char* driver : {"ftdi_sio", "ch341-uart"}) {
        SCOPED_TRACE(driver);
        const bool to_the_wire = port::posix::drain_reaches_wire(driver);
        TtyBench bench(4, sim::AdapterKind::ttl, chip::WiringKind::no_break);
        list(bench.pty.path(), driver);
        bench.tty.drain_to_the_wire(to_the_wire);
        ASSERT_TRUE(bench.open());
        chain::Link link(bench.port, bench.clock, nullptr,
                         hookup_for(sim::AdapterKind::ttl, chip::WiringKind::no_break));
        ASSERT_EQ(chain::run(link, [](chain::Link& l) { chain::broadcast(l, chip::reg::shutdown, 1, 4); }),
                  chain::Outcome::done);
        for (int m = 1; m <= 4; ++m)
            EXPECT_FALSE(bench.chain.chips().module(m).in_shutdown()) << "module " << m;
        EXPECT_EQ(bench.tty.calls_before_character_left(), 0);
        ASSERT_EQ(bench.tty.characters().size(), 4u);
        if (to_the_wire)
            EXPECT_EQ(bench.tty.waited_ns(), 0u);
        else
            EXPECT_GE(bench.tty.waited_ns(), 4 * port::posix::character_wait_ns(port::default_baud));
    }
}

// Drivers raise DTR and RTS when the speed leaves B0: the open does it, where the
// system raises them anyway, so that setting the character's rate never does.
TEST(PosixTty, ATtyLeftHungUpGetsARateAtOpenAndAnyOtherRateIsKept)
{
    struct Case {
        speed_t left;
        speed_t after_open;
    };
    const Case cases[] = {{B0, B9600}, {B1200, B1200}, {B115200, B115200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(FakeTty::rate_of(c.left));
        PseudoTerminal pty;
        ASSERT_FALSE(pty.path().empty()) << pty.error();
        ASSERT_TRUE(leave_settings(pty.path(), [&c](termios& left) {
            ::cfsetospeed(&left, c.left);
            ::cfsetispeed(&left, c.left);
        }));
        const auto opened = port::posix::open_tty(pty.path());
        ASSERT_NE(opened.device, nullptr) << opened.error;
        termios now{};
        ASSERT_EQ(::tcgetattr(static_cast<int>(opened.handle), &now), 0);
        EXPECT_EQ(::cfgetospeed(&now), c.after_open);
    }
}

}  // namespace
