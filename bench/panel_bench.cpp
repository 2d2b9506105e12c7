// The panel at rest: time from start to the window drawn, CPU use while the refresh
// timer ticks, the cost of one refresh tick, and peak memory. Then the panel during a
// long command, with the command thread spinning and sleeping-then-spinning: CPU per
// second of command and how soon the window repaints. The window is the app's own
// Terminal, shown offscreen unless a platform is named.
#include "figures.h"
#include "panel/form_commands.h"
#include "panel/pattern_grid.h"
#include "panel/port_controls.h"
#include "panel/terminal.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "timing/clock.h"
#include "timing/sleeper.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

using bench::Goal;
using Steady = std::chrono::steady_clock;

const std::string section = "4. The panel at rest (Terminal, offscreen)";
constexpr int rest_seconds = 10;
constexpr int forced_ticks = 5000;

double micro(Steady::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Seconds from the process's exec to now, at the kernel's clock-tick resolution.
double seconds_since_exec()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto paren = text.rfind(')');
    if (paren == std::string::npos)
        return -1;
    // Field 22 (starttime); the text after ')' starts with field 3.
    std::size_t field = 3;
    std::size_t at = paren + 2;
    while (field < 22 && at != std::string::npos) {
        at = text.find(' ', at);
        if (at != std::string::npos)
            ++at;
        ++field;
    }
    if (at == std::string::npos)
        return -1;
    const double started = std::stod(text.substr(at)) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - started;
}

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// VmHWM, the peak resident set, in megabytes of 10^6 bytes.
double peak_resident_mb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0 / 1e6;
    return -1;
}

// Notes when the window is first drawn.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
    bool painted = false;
};

// Times the refresh ticks of the running event loop, from the timer's event to ticked():
// after 100 ms asleep the caches are cold, which a tick called in a loop never sees.
class TickWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            started = Steady::now();
        return QObject::eventFilter(watched, event);
    }
    void ended() { lengths_us.push_back(micro(Steady::now() - started)); }

    Steady::time_point started;
    std::vector<double> lengths_us;
};

// How soon a repaint asked for is done: update() on a code box every 20 ms, timed to
// the box's paint event.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget& box) : box_(box)
    {
        box_.installEventFilter(this);
        ask_.setInterval(20);
        QObject::connect(&ask_, &QTimer::timeout, this, [this] {
            if (asked_)
                return;  // the last one is still due
            asked_ = true;
            asked_at_ = Steady::now();
            box_.update();
        });
        ask_.start();
    }
    ~PaintWatch() override { box_.removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &box_ && event->type() == QEvent::Paint && asked_) {
            asked_ = false;
            latencies_us.push_back(micro(Steady::now() - asked_at_));
        }
        return QObject::eventFilter(watched, event);
    }

    std::vector<double> latencies_us;

private:
    QWidget& box_;
    QTimer ask_;
    bool asked_ = false;
    Steady::time_point asked_at_;
};

void run_loop_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A broadcast of `words` words on "SIM9", clicked as the operator does, on a window of
// its own whose command thread waits as `sleeper` says (spinning when it is null): once
// for the CPU it costs, once more with repaints asked for meanwhile.
void during_command(const std::string& who, timing::Sleeper* sleeper, int words)
{
    const std::string part = "8. The panel during a command (" + who + ")";
    timing::Clock clock(timing::platform_counter(), sleeper);
    sim::VirtualChains virtual_chains;
    port::Port port(timing::platform_counter(), &virtual_chains);
    Terminal window(port, clock);
    window.show();
    run_loop_for(200);
    window.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("SIM9"));
    window.port_controls().Command8_Click();
    window.findChild<QLineEdit*>(QStringLiteral("Text4"))->setText(QString::number(words));
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("Text5"));

    std::vector<double> at_rest;
    {
        PaintWatch watch(*box);
        run_loop_for(1000);
        at_rest = watch.latencies_us;
    }

    // Runs the command once through, the event loop turning, and returns its wall time.
    const auto run_command = [&window] {
        QEventLoop loop;
        QObject::connect(&window.commands(), &panel::CommandRunner::busyChanged, &loop, [&loop](bool busy) {
            if (!busy)
                loop.quit();
        });
        const auto start = Steady::now();
        window.form_commands().Command5_Click();
        loop.exec();
        return std::chrono::duration<double>(Steady::now() - start).count();
    };

    // First as the operator runs it (the refresh ticking, nothing else asked of the
    // window): CPU time of the whole process, both threads.
    TickWatch ticks;
    auto* timer = window.findChild<QTimer*>(QStringLiteral("Timer1"));
    timer->installEventFilter(&ticks);
    QObject::connect(&window, &Terminal::ticked, &ticks, [&ticks] { ticks.ended(); });
    const double cpu_before = cpu_seconds();
    const double wall = run_command();
    const double cpu = cpu_seconds() - cpu_before;
    timer->removeEventFilter(&ticks);
    QObject::disconnect(&window, &Terminal::ticked, &ticks, nullptr);

    // Then again with a repaint asked for every 20 ms.
    std::vector<double> busy_paints;
    {
        PaintWatch watch(*box);
        run_command();
        busy_paints = watch.latencies_us;
    }

    bench::report({part, "command: " + std::to_string(words) + " words on SIM9, took", wall * 1000.0, "ms", Goal::none, 0, 0});
    bench::report({part, "CPU per second of command, whole process", cpu / wall * 100.0, "% of a core",
                   sleeper ? Goal::at_most : Goal::none, 15.0, 1});
    const bench::Spread rest = bench::spread_of(at_rest);
    const bench::Spread busy = bench::spread_of(busy_paints);
    const bench::Spread tick = bench::spread_of(ticks.lengths_us);
    const auto counted = [](const bench::Spread& spread) { return " (" + std::to_string(spread.count) + ")"; };
    bench::report({part, "paint latency at rest" + counted(rest) + " median", rest.median, "us", Goal::none, 0, 1});
    bench::report({part, "paint latency at rest p99", rest.p99, "us", Goal::none, 0, 1});
    bench::report({part, "paint latency during the command" + counted(busy) + " median", busy.median, "us", Goal::none, 0, 1});
    bench::report({part, "paint latency during the command p99", busy.p99, "us", Goal::none, 0, 1});
    bench::report({part, "paint latency during the command max", busy.worst, "us", Goal::none, 0, 1});
    bench::report({part, "refresh tick during the command" + counted(tick) + " median", tick.median, "us", Goal::none, 0, 1});
    bench::report({part, "refresh tick during the command max", tick.worst, "us", Goal::none, 0, 1});
    window.port_controls().Command9_Click();
}

template <class Between> bench::Spread time_ticks(Terminal& window, Between between)
{
    std::vector<double> lengths_us;
    lengths_us.reserve(forced_ticks);
    for (int i = 0; i < forced_ticks; ++i) {
        between(i);
        const auto start = Steady::now();
        window.grid().Timer1_Timer();
        lengths_us.push_back(micro(Steady::now() - start));
    }
    return bench::spread_of(std::move(lengths_us));
}

}  // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer since_main;
    since_main.start();
    const double exec_to_main_ms = seconds_since_exec() * 1000.0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    timing::Clock clock(timing::platform_counter());
    sim::VirtualChains virtual_chains;
    port::Port port(timing::platform_counter(), &virtual_chains);
    Terminal window(port, clock);
    FirstPaint first_paint;
    window.installEventFilter(&first_paint);
    window.show();
    while (!first_paint.painted && since_main.elapsed() < 10'000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const double to_shown_ms = static_cast<double>(since_main.nsecsElapsed()) / 1e6;
    window.removeEventFilter(&first_paint);
    if (!first_paint.painted) {
        std::cerr << "panel_bench: the window was never drawn\n";
        return 1;
    }
    bench::report({section, "main() to window drawn (first paint)", to_shown_ms, "ms", Goal::at_most, 300.0, 1});
    if (exec_to_main_ms >= 0)
        bench::report({section, "exec to main(), 10 ms resolution (not in the above)", exec_to_main_ms, "ms", Goal::none, 0, 0});

    auto* timer = window.findChild<QTimer*>(QStringLiteral("Timer1"));
    if (!timer || !timer->isActive()) {
        std::cerr << "panel_bench: no running Timer1 in the window\n";
        return 1;
    }

    // At rest: the event loop runs, the refresh timer ticks, nobody touches anything.
    TickWatch watch;
    timer->installEventFilter(&watch);
    QObject::connect(&window, &Terminal::ticked, &watch, [&watch] { watch.ended(); });
    QTimer::singleShot(rest_seconds * 1000, &app, &QCoreApplication::quit);
    const auto rest_start = Steady::now();
    const double cpu_before = cpu_seconds();
    QApplication::exec();
    const double cpu_used = cpu_seconds() - cpu_before;
    const double wall = std::chrono::duration<double>(Steady::now() - rest_start).count();
    timer->removeEventFilter(&watch);
    QObject::disconnect(&window, &Terminal::ticked, &watch, nullptr);

    bench::report({section, "CPU use at rest over " + std::to_string(rest_seconds) + " s", cpu_used / wall * 100.0,
                   "% of a core", Goal::at_most, 0.5, 3});
    const bench::Spread natural = bench::spread_of(watch.lengths_us);
    bench::report({section, "refresh ticks seen at rest", static_cast<double>(natural.count), "ticks", Goal::none, 0, 0});
    bench::report({section, "tick at rest, in the event loop, median", natural.median, "us", Goal::at_most, 20.0, 2});
    bench::report({section, "tick at rest, in the event loop, max", natural.worst, "us", Goal::none, 0, 2});
    bench::report({section, "peak memory (VmHWM)", peak_resident_mb(), "MB", Goal::at_most, 60.0, 1});

    // One tick called directly, many times: with the grid untouched, and with a box
    // toggled before each tick so that a column code and its box change.
    const bench::Spread unchanged = time_ticks(window, [](int) {});
    auto* corner = window.findChild<QCheckBox*>(QStringLiteral("Check1"));
    if (!corner) {
        std::cerr << "panel_bench: no Check1 in the window\n";
        return 1;
    }
    const bench::Spread changed = time_ticks(window, [corner](int i) { corner->setChecked(i % 2 == 0); });
    const std::string count = " (" + std::to_string(forced_ticks) + ")";
    bench::report({section, "one tick, grid unchanged" + count + " median", unchanged.median, "us", Goal::at_most, 20.0, 2});
    bench::report({section, "one tick, grid unchanged" + count + " p99", unchanged.p99, "us", Goal::none, 0, 2});
    bench::report({section, "one tick, a column changed" + count + " median", changed.median, "us", Goal::at_most, 20.0, 2});
    bench::report({section, "one tick, a column changed" + count + " p99", changed.p99, "us", Goal::none, 0, 2});

    // During a command: 81 words, three seconds; the same window and command each way.
    during_command("spinning wait", nullptr, 81);
    during_command("sleep-then-spin wait, the program's own", &timing::platform_sleeper(), 81);

    bench::print_summary(std::cout, "panel_bench: figures and targets");
    return 0;
}
