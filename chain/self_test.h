#pragma once
// The chain test: with LOAD held low throughout, a known bit sequence goes through the
// chain at the panel's own bit timing and comes back on the input the last module's DOUT
// is wired to. Where and how it comes back tells the chain's length, whether the input
// reads inverted, and whether the adapter holds DIN in break as the panel needs. Every
// line call is timed on the way: the adapter's figures. LOAD never rises, so no
// register changes; the chain is left holding zeros (No-Op words), the lines at rest.
#include "chain/link.h"
#include "chip/hookup.h"
#include "chip/lines.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace chain {

struct SelfTestSettings {
    chip::Input input = chip::Input::cts;
    int max_modules = 64;      // the longest chain looked for, 1 .. max_test_modules
    int expected_modules = 0;  // what POČET IO says; 0 when it says nothing
};

inline constexpr int max_test_modules = 4096;

// What came back on the input.
enum class Echo : std::uint8_t {
    not_run,     // the port was closed: nothing was sent
    no_data,     // break was refused, so no 1 could be sent to come back
    found,       // the sequence came back: `modules` long
    stuck_low,   // the input stayed 0 the whole time
    stuck_high,  // the input stayed 1 the whole time
    garbled,     // it changed, but not as the sequence would at any length up to the maximum
};

// How DIN followed the break condition, judged from what came back.
enum class DinBreak : std::uint8_t {
    unknown,    // nothing came back to judge by
    held,       // long runs of ones came back whole, and 1 then 0 as such
    cut_short,  // the break ended by itself: runs of ones came back cut short
    smeared,    // the break lasted after it was cleared: ones ran on over the bits after them
    refused,    // the port refused to set break
};

// One output line's calls as timed during the test.
struct LineFigures {
    std::size_t calls = 0;
    double median_ms = 0;
    double worst_ms = 0;
};

// The panel's commands, for the expected durations.
enum class PanelCommand : std::uint8_t {
    word,          // one word with its load pulse
    display_on,   // DISPLEJ ZAP: one word for every module
    blank_digits,  // VYPNOUT LED: eight words for every module
    confirm,       // POTVRZENÍ DAT: a word written to the last module
};

struct CommandFigures {
    PanelCommand command;
    int modules;        // the chain length it was worked out for
    double nominal_ms;  // the sum of its waits
    double expected_ms;  // plus its line calls at this adapter's median durations
};

struct SelfTestReport {
    SelfTestSettings settings;

    Echo echo = Echo::not_run;
    int modules = 0;        // when found
    bool inverted = false;  // when found: the sequence came back turned over
    DinBreak din = DinBreak::unknown;
    // cut_short: the break ended by itself between these times after it was set;
    // smeared: DIN stayed up this long after the set that started it.
    double break_from_ms = 0;
    double break_to_ms = 0;
    double longest_run_ms = 0;  // the longest run of ones sent, from its set to its last rising edge

    bool break_accepted = false;  // the port took a set of break (false also when none was tried)
    std::array<LineFigures, 3> lines{};  // by chip::outputs: CLK (DTR), DIN (TXD), LOAD (RTS)
    std::vector<CommandFigures> commands;

    std::uint64_t bits = 0;  // clocked
    double duration_ms = 0;
    double bit_ms = 0;  // mean time from one rising CLK edge to the next
    double nominal_bit_ms = 0;  // its waits alone: CLK set, then clear, a pulse each

    // Settings found to work when those the test ran with did not (another level
    // preset or inversion, the wiring without break, another input); none when the
    // test's own worked or nothing that was tried did.
    std::optional<chip::Hookup> works_with;

    bool count_checked() const { return settings.expected_modules > 0 && echo == Echo::found; }
    bool count_matches() const { return count_checked() && modules == settings.expected_modules; }
};

// Runs the test on the link, filling `report` as it goes so that what was found is there
// even when the port fails (PortFailed) or a stop is asked for (Stopped) midway. Progress
// is planned and counted in 16-bit groups on the link, and on `watch` too if given (for a
// dialog that cannot see the link's). A port that is not open sends nothing.
void self_test(Link& link, const SelfTestSettings& settings, SelfTestReport& report, Progress* watch = nullptr);

// The sequence the test sends after clearing the chain: it starts with a 1, holds a run
// of ones longer than any the panel sends, and repeats no part of itself.
const std::vector<bool>& self_test_pattern();

// The longest run of ones in the pattern, in bits.
std::size_t self_test_longest_run();

}  // namespace chain
