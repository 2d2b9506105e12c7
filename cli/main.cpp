// bodosvit-cli: the chain of MAX7219 modules from a terminal or a script. Ctrl+C (and
// SIGTERM) stops the running command at the next word boundary, lines at rest.
#include "cli/program.h"

#include <atomic>
#include <iostream>

#include <signal.h>
#include <unistd.h>

namespace {

chain::Progress progress;
std::atomic<int> stop_signal = 0;

// Only lock-free atomic stores: all a signal handler may do.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void ask_to_stop(int signal)
{
    stop_signal.store(signal);
    progress.request_stop();
}

void catch_stop_signals()
{
    struct sigaction action {};
    action.sa_handler = ask_to_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read of the script from a terminal ends at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[])
{
    catch_stop_signals();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    cli::Streams streams{std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
    return cli::run_program(arguments, streams, {progress, stop_signal});
}
