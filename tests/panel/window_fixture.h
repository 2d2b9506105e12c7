#pragma once
// The real window on the virtual chains "SIM1".."SIM9", with a fake counter so that
// commands take no time and the recorded line times are exact. Controls are found by
// their names and worked with the mouse and keyboard.
#include "panel/terminal.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "support/fake_counter.h"
#include "support/recording.h"
#include "timing/clock.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace panel_testing {

inline constexpr std::uint64_t ms = 1'000'000;  // in the record's nanoseconds

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { make_window(); }

    void TearDown() override { window.reset(); }

    void make_window()
    {
        window.reset();
        window = std::make_unique<Terminal>(*port, *clock);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A new window, port and clock on another counter (the platform's, say).
    void make_window_on(timing::Counter& source)
    {
        window.reset();
        port = std::make_unique<port::Port>(source, &chains);
        clock = std::make_unique<timing::Clock>(source);
        make_window();
    }

    template <class Control = QWidget> Control& control(const char* name)
    {
        auto* found = window->findChild<Control*>(QString::fromLatin1(name));
        if (!found)
            throw std::logic_error(std::string("the window has no such control: ") + name);
        return *found;
    }

    QString text_of(const char* name) { return control<QLineEdit>(name).text(); }

    void click(const char* name) { QTest::mouseClick(&control<QAbstractButton>(name), Qt::LeftButton); }

    // Replaces a one-line box's text keystroke by keystroke; an empty text just deletes.
    void type_into(const char* name, const QString& text)
    {
        auto& box = control<QLineEdit>(name);
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_Delete);
        QTest::keyClicks(&box, text);
    }

    // Types a line into the byte entry box and ends it with Enter.
    void enter_line(const QString& line)
    {
        auto& box = control<QPlainTextEdit>("Text3");
        QTest::keyClicks(&box, line);
        QTest::keyClick(&box, Qt::Key_Return);
    }

    // Opens "SIMn" as the operator does and starts the record afresh.
    sim::VirtualChain& open_chain(int modules)
    {
        type_into("Text1", QStringLiteral("SIM%1").arg(modules));
        click("Command8");
        sim::VirtualChain& chain = *chains.chain(modules);
        EXPECT_EQ(port->virtual_chain(), &chain);
        chain.clear_record();
        return chain;
    }

    testing_support::FakeCounter counter{10'000'000, 0, 100};  // 10 µs a read
    sim::VirtualChains chains;
    std::unique_ptr<port::Port> port = std::make_unique<port::Port>(counter, &chains);
    std::unique_ptr<timing::Clock> clock = std::make_unique<timing::Clock>(counter);
    std::unique_ptr<Terminal> window;
};

inline std::vector<bool> bits_of(std::initializer_list<int> bytes)
{
    std::vector<bool> bits;
    for (int byte : bytes)
        for (int bit = 7; bit >= 0; --bit)
            bits.push_back(((byte >> bit) & 1) != 0);
    return bits;
}

// The waveform's minima, for a record that starts at a byte boundary: every CLK high
// and every LOAD pulse at least 1 ms, and after each byte 10 ms before CLK or LOAD
// rises again. No rule of the chips broken.
inline void expect_protocol_timing(const sim::VirtualChain& chain)
{
    using sim::Line;
    using testing_support::pulses;
    const auto clock = pulses(chain.events(), Line::clk);
    const auto load = pulses(chain.events(), Line::load);
    for (const auto& pulse : clock)
        EXPECT_GE(pulse.length(), 1 * ms) << "CLK high at " << pulse.rise_ns;
    for (const auto& pulse : load)
        EXPECT_GE(pulse.length(), 1 * ms) << "LOAD pulse at " << pulse.rise_ns;
    for (std::size_t last_bit = 7; last_bit < clock.size(); last_bit += 8) {
        const std::uint64_t byte_end = clock[last_bit].fall_ns;
        std::uint64_t next_rise = UINT64_MAX;
        if (last_bit + 1 < clock.size())
            next_rise = clock[last_bit + 1].rise_ns;
        for (const auto& pulse : load)
            if (pulse.rise_ns > byte_end && pulse.rise_ns < next_rise)
                next_rise = pulse.rise_ns;
        if (next_rise != UINT64_MAX) {
            EXPECT_GE(next_rise - byte_end, 10 * ms) << "gap after the byte ending at " << byte_end;
        }
    }
    EXPECT_TRUE(chain.violations().empty()) << sim::describe(chain.violations().front());
}

}  // namespace panel_testing
