#include "cli/system.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace cli {
namespace {

chain::Progress* stop_progress = nullptr;
std::atomic<int>* stop_signal = nullptr;

// Only lock-free atomic stores: all a signal handler may do.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void ask_to_stop(int signal)
{
    stop_signal->store(signal);
    stop_progress->request_stop();
}

}  // namespace

std::vector<std::string> program_arguments(int argc, char* argv[])
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void prepare_console() {}  // a terminal here takes UTF-8 as it is

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void catch_stop_requests(chain::Progress& progress, std::atomic<int>& signal)
{
    stop_progress = &progress;
    stop_signal = &signal;
    struct sigaction action {};
    action.sa_handler = ask_to_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read of the script from a terminal ends at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::thread thread_without_stop_requests(std::function<void()> body)
{
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    std::thread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

void stop_request_answered() {}  // a signal waits for nothing

}  // namespace cli
