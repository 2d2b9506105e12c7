// What one line call costs in the POSIX backend, on a pseudo-terminal: the only tty a
// machine without a spare serial port can drive safely. A pty takes the break ioctls
// but refuses the modem-line ones (ENOTTY), so DIN is the line measured; the refused
// DTR call is timed too, as a syscall that fails.
#include "benchmarks.h"
#include "figures.h"
#include "port/device_posix.h"
#include "port/port.h"
#include "support/pseudo_terminal.h"
#include "timing/counter.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace bench {
namespace {

using testing_support::PseudoTerminal;

const std::string section = "3. Cost of one line call";

// Opens the pty's far end through the backend and makes it the port the lines drive.
bool open_pty_as_port(benchmark::State& state, const PseudoTerminal& pty, port::Port& port)
{
    if (pty.path().empty()) {
        state.SkipWithError(("no pseudo-terminal: " + pty.error()).c_str());
        return false;
    }
    port::Opened opened = port::posix::open_tty(pty.path());
    if (!opened.device) {
        state.SkipWithError(("open_tty refused the pty: " + opened.error).c_str());
        return false;
    }
    port.open_device(std::move(opened));
    return true;
}

template <class Call> double nanoseconds_per_call(benchmark::State& state, Call call)
{
    std::int16_t level = 1;
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        call(level);
        level = static_cast<std::int16_t>(1 - level);
        ++calls;
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / static_cast<double>(calls);
}

void pty_break(benchmark::State& state)
{
    PseudoTerminal pty;
    port::Port port(timing::platform_counter(), nullptr);
    if (!open_pty_as_port(state, pty, port))
        return;
    const double ns = nanoseconds_per_call(state, [&port](std::int16_t level) { port.txd(level); });
    const bool refused = port.line_fault();
    port.com_close();
    if (refused) {
        state.SkipWithError("TIOCSBRK/TIOCCBRK failed on the pty");
        return;
    }
    report({section, "Port::txd on a pty (TIOCSBRK/TIOCCBRK)", ns, "ns", Goal::none, 0, 1});
}

void pty_dtr(benchmark::State& state)
{
    PseudoTerminal pty;
    port::Port port(timing::platform_counter(), nullptr);
    if (!open_pty_as_port(state, pty, port))
        return;
    const double ns = nanoseconds_per_call(state, [&port](std::int16_t level) { port.dtr(level); });
    const bool refused = port.line_fault();
    port.com_close();
    report({section, std::string("Port::dtr on a pty (TIOCMBIS/TIOCMBIC") + (refused ? ", refused)" : ")"), ns, "ns",
            Goal::none, 0, 1});
    if (refused)
        remark(section, "A pty refuses the modem-line ioctls (ENOTTY): the dtr figure is the cost of a failing "
                        "syscall; a serial port's driver call comes on top.");
}

}  // namespace

void register_tty_benchmarks()
{
    benchmark::RegisterBenchmark("line_call/pty_txd_break", pty_break)->UseRealTime();
    benchmark::RegisterBenchmark("line_call/pty_dtr_refused", pty_dtr)->UseRealTime();
}

}  // namespace bench
