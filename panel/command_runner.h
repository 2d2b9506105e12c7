#pragma once
// Runs the panel's chain commands on a thread of their own, one at a time, in the order
// they were asked for, each on a link of its own to the port and the clock, so that the
// window keeps answering while the lines are timed. A command ends early when a line
// call fails or a stop is asked for; either way the lines are left at rest.
//
// While a command runs, the port and the clock belong to that thread: whoever else
// touches them (opening, closing, resting the lines) first calls stop_and_wait() or
// wait_idle(). Every member but progress() and idle() is called on the runner's own
// (the window's) thread. The thread runs at raised priority where the system allows it.
#include "chain/commands.h"
#include "chain/link.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace port {
class Port;
}
namespace timing {
class Clock;
}

namespace panel {

using chain::Outcome;

class CommandRunner : public QObject {
    Q_OBJECT
public:
    using Command = std::function<void(chain::Link&)>;
    using Done = std::function<void(Outcome)>;

    CommandRunner(port::Port& port, timing::Clock& clock, QObject* parent = nullptr);
    // Stops what runs at its next word boundary, drops what waits, and joins the thread.
    ~CommandRunner() override;
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Queues `command` and returns at once. When it has ended, `done` (if any) runs on
    // this object's thread with how it ended, then `finished` is emitted. Never touch
    // widgets inside a command: hand results to `done`. A command that fails on the
    // port drops those queued behind it: nothing more runs on a failed port until asked
    // for again. A dropped command's `done` is never called.
    void run(Command command, Done done = {});

    struct StopResult {
        bool running = false;  // a command was running and was asked to stop
        std::size_t dropped = 0;  // queued commands dropped
    };
    // Asks the running command to stop at its next word boundary and drops the queued
    // ones. Returns at once; `halted` follows once the running command has ended.
    StopResult stop();
    // Blocks until nothing runs or waits, then hands out here, before it returns, every
    // outcome not yet handed out.
    void wait_idle();
    StopResult stop_and_wait();

    // Nothing running, queued or waiting to be handed out.
    bool idle() const;

    struct Progress {
        bool running = false;
        std::uint64_t planned = 0;  // words the running command will send
        std::uint64_t done = 0;     // words it has sent whole
        double seconds = 0;         // since it began
        std::size_t queued = 0;     // commands waiting behind it
        double word_ms = chain::word_ms;  // a word at the timing in force
    };
    Progress progress() const;

    // The port the commands drive.
    port::Port& port() const { return port_; }

    // How the port is hooked to its chain (wiring, levels, timing): every command that
    // begins from now on drives its link with it. The defaults until set.
    void set_hookup(const chip::Hookup& hookup);
    chip::Hookup hookup() const;

    // Whether the thread that runs the commands got a raised priority.
    bool raised_priority() const { return raised_priority_; }

    // Called on the runner's thread as each command is about to begin (true) and as
    // soon as it has ended (false), before anything else runs: for a view that follows
    // the lines command by command. Set on this object's thread; a watch replaced is
    // never called again once this returns. It must not call this object.
    using Watch = std::function<void(bool began)>;
    void set_watch(Watch watch);

signals:
    void finished(panel::Outcome outcome);
    // A stop asked for has taken effect: the command that ran has ended (stopped, or done
    // when it reached its end first) and the lines rest. Not emitted when it failed.
    void halted(std::size_t dropped);
    void busyChanged(bool busy);

private:
    struct Job {
        Command command;
        Done done;
    };
    struct Ended {
        Done done;
        Outcome outcome = Outcome::done;
        bool halted = false;
        std::size_t dropped = 0;
    };

    void work();
    void watch(bool began);
    void deliver();
    void announce_busy();

    port::Port& port_;
    timing::Clock& clock_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;     // work arrived or quit
    std::condition_variable settled_;  // a command ended
    std::deque<Job> queue_;
    std::deque<Ended> ended_;
    chain::Progress* running_ = nullptr;
    std::chrono::steady_clock::time_point started_;
    bool stop_asked_ = false;   // for the running command
    std::size_t dropped_ = 0;   // by the stop asked for it
    bool quitting_ = false;
    chip::Hookup hookup_;

    bool delivering_ = false;
    bool busy_ = false;  // as last announced, on this object's thread
    std::atomic<bool> raised_priority_ = false;
    std::mutex watch_mutex_;  // held while the watch runs
    Watch watch_;
    std::thread worker_;  // last: started once everything above exists
};

// The progress of a long command as the panel shows it ("12/50 SLOV, ZBÝVÁ 1 s"):
// empty while none runs, or while the one running was planned to take half a second
// or less.
QString progress_shown(const CommandRunner::Progress& now);

}  // namespace panel
