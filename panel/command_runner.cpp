#include "panel/command_runner.h"

namespace panel {

CommandRunner::CommandRunner(port::Port& port, timing::Clock& clock, QObject* parent)
    : QObject(parent), port_(port), clock_(clock)
{
}

void CommandRunner::run(const Command& command, const Done& done)
{
    chain::Progress progress;
    chain::Link link(port_, clock_, &progress);
    running_ = &progress;
    const Outcome outcome = chain::run(link, command);
    running_ = nullptr;
    if (done)
        done(outcome);
    emit finished(outcome);
}

void CommandRunner::stop()
{
    if (running_)
        running_->request_stop();
}

}  // namespace panel
