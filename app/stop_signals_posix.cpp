// SIGINT and SIGTERM through a self-pipe: the handler only writes a byte, and the
// window's thread, woken by a socket notifier, does the rest.
#include "app/stop_signals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace app {
namespace {

int pipe_ends[2] = {-1, -1};

extern "C" void note_stop_request(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(pipe_ends[1], &byte, 1);
    errno = saved;
}

}  // namespace

void on_stop_request(QObject& context, std::function<void()> stop)
{
    if (pipe_ends[0] < 0 && ::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(pipe_ends[0], QSocketNotifier::Read, &context);
    QObject::connect(notifier, &QSocketNotifier::activated, &context, [stop = std::move(stop)] {
        char drained[16];
        while (::read(pipe_ends[0], drained, sizeof drained) > 0) {
        }
        stop();
    });
    struct sigaction action{};
    action.sa_handler = note_stop_request;
    sigemptyset(&action.sa_mask);
    // Once: a second signal while the first is handled ends the process at once.
    action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace app
