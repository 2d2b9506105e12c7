#pragma once
// The real window on the virtual chains "SIM1".."SIM9", with a fake counter so that
// commands take no time and the recorded line times are exact. Controls are found by
// their names and worked with the mouse and keyboard. Commands run on the window's
// runner thread as they do in the program: a test clicks, then waits for them with
// finish_commands() before it looks at the chain.
#include "panel/form_commands.h"
#include "panel/pattern_grid.h"
#include "panel/port_controls.h"
#include "panel/terminal.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "support/recording.h"
#include "timing/clock.h"
#include "timing/counter.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace panel_testing {

inline constexpr std::uint64_t ms = 1'000'000;  // in the record's nanoseconds

// A counter that moves only when read, by a fixed step, like the core tests' fake one;
// it may be read from the runner's thread. A test can have it hold whichever other
// thread reads it at a chosen read, which leaves a command certainly in the middle of
// running while the test clicks, types or looks.
class StepCounter final : public timing::Counter {
public:
    StepCounter(std::uint64_t frequency, std::uint64_t start, std::uint64_t step)
        : frequency_(frequency), value_(start), step_(step), owner_(std::this_thread::get_id())
    {
    }

    std::uint64_t frequency() override { return frequency_; }
    std::uint64_t now() override
    {
        const std::uint64_t read = ++reads_;
        if (read >= hold_at_ && std::this_thread::get_id() != owner_) {
            std::unique_lock lock(mutex_);
            if (read >= hold_at_) {
                ++holds_;
                changed_.notify_all();
                changed_.wait(lock, [this, read] { return read < hold_at_; });
            }
        }
        return value_.fetch_add(step_);
    }

    // The first read from another thread at or past `read` waits there until release()
    // or the next hold asked for.
    void hold_at(std::uint64_t read)
    {
        const std::lock_guard lock(mutex_);
        hold_at_ = read;
        awaited_ = holds_ + 1;
        changed_.notify_all();  // a thread held before goes on to the new read
    }
    // Holds the next read from another thread, or the one `reads_later` reads after it.
    void hold_soon(std::uint64_t reads_later = 0) { hold_at(reads_ + 1 + reads_later); }
    // Waits until another thread is held at the read asked for last; false when none
    // came within ten seconds.
    bool wait_held()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return holds_ >= awaited_; });
    }
    void release()
    {
        const std::lock_guard lock(mutex_);
        hold_at_ = UINT64_MAX;
        changed_.notify_all();
    }
    // Lets the held thread go on for `reads_later` more reads, then holds it again;
    // wait_held() then waits for that new hold.
    void release_for(std::uint64_t reads_later) { hold_soon(reads_later); }

    std::uint64_t frequency_;
    std::atomic<std::uint64_t> value_;
    std::atomic<std::uint64_t> step_;
    std::atomic<std::uint64_t> reads_ = 0;

private:
    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<std::uint64_t> hold_at_ = UINT64_MAX;
    std::uint64_t holds_ = 0;    // reads held so far
    std::uint64_t awaited_ = 1;  // the hold wait_held() waits for
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { make_window(); }

    void TearDown() override
    {
        counter.release();
        window.reset();
    }

    void make_window()
    {
        window.reset();
        window = std::make_unique<Terminal>(*port, *clock, sim_state_folder(), settings_file());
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

    // Lets the event loop turn until every command started so far has ended and its
    // outcome has reached the window, as an operator waits for the lines to come to rest.
    void finish_commands()
    {
        panel::CommandRunner& runner = window->commands();
        if (runner.idle())
            return;
        QEventLoop loop;
        QObject::connect(&runner, &panel::CommandRunner::busyChanged, &loop, [&loop](bool busy) {
            if (!busy)
                loop.quit();
        });
        QTimer::singleShot(60'000, &loop, [&loop] { loop.exit(1); });
        ASSERT_EQ(loop.exec(), 0) << "the commands had not ended after a minute";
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

    // Where this test's SIM ports keep their chains: a folder of its own, gone after it.
    std::filesystem::path sim_state_folder() const { return std::filesystem::path(state_folder.path().toStdU16String()); }

    // This test's settings file, in a folder of its own: every window of the test shares
    // it, as the program's runs do.
    std::filesystem::path settings_file() const
    {
        return std::filesystem::path(settings_folder.path().toStdU16String()) / "bodosvit.conf";
    }

    QTemporaryDir state_folder;
    QTemporaryDir settings_folder;
    StepCounter counter{10'000'000, 0, 100};  // 10 µs a read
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
