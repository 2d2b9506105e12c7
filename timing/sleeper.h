#pragma once
// Sleeping through most of a wait, so that a busy wait spins only its last stretch: the
// system's sleep, how late such sleeps end (learnt as they are taken), and a thread tuned
// for timed work.
#include <array>
#include <cstddef>
#include <cstdint>

namespace timing {

class Counter;

// The seam between a wait and the system's sleep. A sleep may end later than asked
// (timer resolution, scheduling) and, when a signal interrupts it, earlier.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep_ns(std::uint64_t ns) = 0;
    // Sleeps until `counter` reads `deadline` (a count, wrapping as the counter does).
    // A deadline rather than a length: the time between reading the counter and asking
    // for the sleep is not slept on top. This one sleeps what remains, relatively.
    virtual void sleep_until(Counter& counter, std::uint64_t deadline);
};

// The platform's finest sleep: to an absolute deadline on its own counter.
Sleeper& platform_sleeper();

// How much earlier than its deadline a sleep must be asked to end, for the spin after it
// to meet the deadline: a high percentile (about the 99th) of how late the sleeps of the
// recent waits woke, plus the floor. Late wake-ups come in bursts (the machine busy with
// something else), so a sleep that woke later than that is covered at once and let go of
// gradually, over a few dozen waits. As large as the lateness is: where sleeps wake a
// millisecond late, 1 ms waits are spun whole while the longer ones still sleep. It stops
// at `longest_spin_ns`: a sleep that late means the thread lost the processor to something
// a spin cannot outwait either, and a larger margin would have every 10 ms gap spun whole
// and a command cost a whole core.
//
// The window is the recent waits, not the recent sleeps. Once the margin outgrows the
// 1 ms waits only the gaps sleep, a few a word; a window of sleeps would then keep one
// early outlier for seconds and, with it, the margin that stops the 1 ms waits from
// sleeping. Counted in waits, the outlier leaves as the waits go by.
class SleepMargin {
public:
    static constexpr std::uint64_t longest_spin_ns = 5'000'000;
    static constexpr std::uint64_t initial_ns = 500'000;  // until enough sleeps are seen
    static constexpr std::uint64_t floor_ns = 20'000;      // also the headroom added to every estimate
    static constexpr std::size_t window = 256;             // waits remembered
    static constexpr std::size_t warm_up = 16;             // sleeps seen before the guess is left
    // One sleep in this many is set aside as an outlier, rounded up (two in a full
    // window): the percentile of a few dozen sleeps is not their worst, and one hiccup
    // must not have every later wait spin long.
    static constexpr std::size_t sleeps_per_outlier = 128;
    static constexpr std::uint64_t surge_fades_by = 32;  // a 32nd of it each wait

    // A sleep asked for `asked_ns` took `slept_ns`.
    void observe(std::uint64_t asked_ns, std::uint64_t slept_ns);
    // A wait went by unslept for the margin alone. It fades a surge as a sleep does, and
    // ages the window: otherwise, with the short waits spun whole, only the long ones
    // would let a late wake-up go, and it would cost many times its length in spinning.
    void passed();
    std::uint64_t margin_ns() const { return margin_ns_; }
    std::size_t observed() const { return seen_; }

private:
    static constexpr std::uint64_t unslept = ~std::uint64_t{0};  // a window slot with no sleep
    void remember(std::uint64_t overrun_ns);
    void settle();

    std::array<std::uint64_t, window> overruns_{};  // per wait, or `unslept`
    std::size_t waits_ = 0;
    std::size_t seen_ = 0;
    std::uint64_t surge_ns_ = 0;  // the latest large overrun, fading by 1/32 a wait
    std::uint64_t high_ns_ = 0;   // the window's high percentile
    std::uint64_t margin_ns_ = initial_ns;
};

// For the life of this object the calling thread is tuned for timed work: its priority
// raised where the system allows it, and its timer made as fine as the platform lets
// (no timer slack on Linux, a 1 ms timer period on Windows). Restored afterwards.
class TimedThread {
public:
    // Without `raise_priority` only the timer is tuned: for measuring what a thread
    // without the privilege gets.
    explicit TimedThread(bool raise_priority = true);
    ~TimedThread();
    TimedThread(const TimedThread&) = delete;
    TimedThread& operator=(const TimedThread&) = delete;

    // Whether the system granted the raised priority.
    bool raised() const { return raised_; }

private:
    bool raised_ = false;
    bool timer_set_ = false;
    int old_policy_ = 0;
    int old_priority_ = 0;
    unsigned long old_slack_ = 0;
};

}  // namespace timing
