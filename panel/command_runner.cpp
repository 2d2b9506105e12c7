#include "panel/command_runner.h"

#include "chain/commands.h"
#include "panel/status_text.h"
#include "timing/sleeper.h"

namespace panel {

CommandRunner::CommandRunner(port::Port& port, timing::Clock& clock, QObject* parent)
    : QObject(parent), port_(port), clock_(clock), worker_([this] { work(); })
{
}

CommandRunner::~CommandRunner()
{
    {
        const std::lock_guard hold(mutex_);
        quitting_ = true;
        queue_.clear();
        if (running_)
            running_->request_stop();
    }
    wake_.notify_all();
    worker_.join();
}

void CommandRunner::run(Command command, Done done)
{
    {
        const std::lock_guard hold(mutex_);
        queue_.push_back({std::move(command), std::move(done)});
    }
    wake_.notify_all();
    announce_busy();
}

CommandRunner::StopResult CommandRunner::stop()
{
    StopResult result;
    {
        const std::lock_guard hold(mutex_);
        result.dropped = queue_.size();
        queue_.clear();
        if (running_) {
            running_->request_stop();
            result.running = true;
            stop_asked_ = true;
            dropped_ += result.dropped;
        }
    }
    // Dropped before the thread took any of them up: nothing is left to end.
    if (!result.running && result.dropped > 0)
        emit halted(result.dropped);
    announce_busy();
    return result;
}

void CommandRunner::wait_idle()
{
    {
        std::unique_lock hold(mutex_);
        settled_.wait(hold, [this] { return queue_.empty() && !running_; });
    }
    deliver();
}

CommandRunner::StopResult CommandRunner::stop_and_wait()
{
    const StopResult result = stop();
    wait_idle();
    return result;
}

bool CommandRunner::idle() const
{
    const std::lock_guard hold(mutex_);
    return queue_.empty() && !running_ && ended_.empty();
}

CommandRunner::Progress CommandRunner::progress() const
{
    const std::lock_guard hold(mutex_);
    Progress now;
    now.queued = queue_.size();
    now.word_ms = chain::word_ms_at(hookup_.timing);
    if (!running_)
        return now;
    now.running = true;
    now.planned = running_->planned();
    now.done = running_->done();
    now.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return now;
}

void CommandRunner::work()
{
    const timing::TimedThread tuned;
    raised_priority_ = tuned.raised();
    std::unique_lock hold(mutex_);
    for (;;) {
        wake_.wait(hold, [this] { return quitting_ || !queue_.empty(); });
        if (queue_.empty())
            return;  // quitting, and the queue was dropped
        Job job = std::move(queue_.front());
        queue_.pop_front();
        chain::Progress progress;
        running_ = &progress;
        started_ = std::chrono::steady_clock::now();
        stop_asked_ = false;
        dropped_ = 0;
        const chip::Hookup hookup = hookup_;
        hold.unlock();

        watch(true);
        chain::Link link(port_, clock_, &progress, hookup);
        const Outcome outcome = chain::run(link, job.command);
        watch(false);

        hold.lock();
        running_ = nullptr;
        // A failed port runs nothing more until the operator asks again.
        if (outcome == Outcome::port_failed)
            queue_.clear();
        ended_.push_back({std::move(job.done), outcome, stop_asked_ && outcome != Outcome::port_failed, dropped_});
        settled_.notify_all();
        QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
    }
}

void CommandRunner::set_hookup(const chip::Hookup& hookup)
{
    const std::lock_guard hold(mutex_);
    hookup_ = hookup;
}

chip::Hookup CommandRunner::hookup() const
{
    const std::lock_guard hold(mutex_);
    return hookup_;
}

void CommandRunner::set_watch(Watch watch)
{
    const std::lock_guard hold(watch_mutex_);
    watch_ = std::move(watch);
}

void CommandRunner::watch(bool began)
{
    const std::lock_guard hold(watch_mutex_);
    if (watch_)
        watch_(began);
}

// Hands out outcomes in the order the commands ended. A hand-out already under way (a
// slot that waits for the runner) is left to finish the rest.
void CommandRunner::deliver()
{
    if (delivering_)
        return;
    delivering_ = true;
    for (;;) {
        Ended ended;
        {
            const std::lock_guard hold(mutex_);
            if (ended_.empty())
                break;
            ended = std::move(ended_.front());
            ended_.pop_front();
        }
        if (ended.done)
            ended.done(ended.outcome);
        emit finished(ended.outcome);
        if (ended.halted)
            emit halted(ended.dropped);
    }
    delivering_ = false;
    announce_busy();
}

void CommandRunner::announce_busy()
{
    const bool busy = !idle();
    if (busy == busy_)
        return;
    busy_ = busy;
    emit busyChanged(busy);
}

QString progress_shown(const CommandRunner::Progress& now)
{
    // Commands expected to take longer than this show their progress.
    constexpr double shown_from_ms = 500;
    if (!now.running || static_cast<double>(now.planned) * now.word_ms <= shown_from_ms)
        return {};
    const double left = seconds_left(now.done, now.planned, now.seconds, now.word_ms / 1000.0);
    return QString::fromStdU16String(progress_text(now.done, now.planned, left, now.queued));
}

}  // namespace panel
