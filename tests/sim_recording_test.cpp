// Cutting one command out of a virtual chain's record: its events, the line levels it
// started from and the words latched during it, also when the record was trimmed or
// cleared since the last mark.
#include "sim/recording.h"
#include "sim/chain_model.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace {

using sim::Line;
using sim::LineEvent;

constexpr std::uint64_t ms = 1'000'000;

// A chain of its own, fed words over its lines, 10 µs a line call.
struct ChainOnLines {
    explicit ChainOnLines(int modules) : chain(modules) { chain.open(t); }

    void drive(Line line, bool level)
    {
        t += 10'000;
        chain.drive(line, level, t);
    }
    // One word per module, the last module's first, then the load pulse.
    void send(std::initializer_list<std::uint16_t> words)
    {
        for (std::uint16_t word : words)
            for (int bit = 15; bit >= 0; --bit) {
                drive(Line::din, ((word >> bit) & 1) != 0);
                drive(Line::clk, true);
                drive(Line::clk, false);
            }
        load();
    }
    void load()
    {
        drive(Line::load, true);
        drive(Line::load, false);
        drive(Line::din, false);
    }
    // The record from event `first` on.
    std::vector<LineEvent> events_from(std::size_t first) const
    {
        const auto& all = chain.events();
        return {all.begin() + static_cast<std::ptrdiff_t>(first), all.end()};
    }

    std::uint64_t t = 1'000 * ms;
    sim::ChainModel chain;
};

// Events in a form that compares and prints.
std::vector<std::tuple<std::uint64_t, Line, bool>> plain(const std::vector<LineEvent>& events)
{
    std::vector<std::tuple<std::uint64_t, Line, bool>> out;
    for (const auto& event : events)
        out.emplace_back(event.t_ns, event.line, event.level);
    return out;
}

TEST(CommandRecorder, ACommandIsWhatTheLinesDidSinceTheMark)
{
    ChainOnLines lines(2);
    lines.send({0x0A01, 0x0A02});      // before the mark: no part of the command
    lines.drive(Line::din, true);      // and DIN left high
    sim::CommandRecorder recorder(lines.chain);
    EXPECT_TRUE(recorder.last_command().empty());
    EXPECT_EQ(recorder.last_command().modules, 2);

    const std::size_t before = lines.chain.events().size();
    lines.send({0x0C01, 0x0B07});
    ASSERT_TRUE(recorder.end_command(lines.chain));
    const sim::Recording& command = recorder.last_command();
    EXPECT_EQ(command.modules, 2);
    EXPECT_EQ(plain(command.events), plain(lines.events_from(before)));
    EXPECT_TRUE(command.initial[sim::Line::din]);
    EXPECT_FALSE(command.initial[sim::Line::clk] || command.initial[sim::Line::load]);
    // Only the LOAD of this command, with what each module took at it.
    ASSERT_EQ(command.latches.size(), 1u);
    EXPECT_EQ(command.latches[0].t_ns, lines.chain.latches().back().t_ns);
    EXPECT_EQ(command.latches[0].words, (std::vector<std::uint16_t>{0x0B07, 0x0C01}));
    // A millisecond of rest on either side.
    EXPECT_EQ(command.origin_ns(), command.events.front().t_ns - ms);
    EXPECT_EQ(command.end_ns(), command.events.back().t_ns + ms);

    // The next command starts where this one ended, from the levels it left.
    lines.drive(Line::din, true);
    lines.drive(Line::clk, true);
    lines.drive(Line::clk, false);
    ASSERT_TRUE(recorder.end_command(lines.chain));
    EXPECT_EQ(recorder.last_command().events.size(), 3u);
    EXPECT_TRUE(recorder.last_command().latches.empty()) << "no LOAD in this command";
    EXPECT_FALSE(recorder.last_command().initial[sim::Line::din]);

    // Its bits latch with the LOAD of the command after it.
    lines.load();
    ASSERT_TRUE(recorder.end_command(lines.chain));
    EXPECT_TRUE(recorder.last_command().initial[sim::Line::din]);
    ASSERT_EQ(recorder.last_command().latches.size(), 1u);
}

// While a command runs, what it has done so far is what it will have done at its end
// cut short: it grows from the mark, which stays until the command ends.
TEST(CommandRecorder, TheCommandSoFarGrowsFromTheMark)
{
    ChainOnLines lines(2);
    lines.send({0x0A01, 0x0A02});
    sim::CommandRecorder recorder(lines.chain);
    EXPECT_TRUE(recorder.since_mark(lines.chain).empty());
    const std::size_t before = lines.chain.events().size();

    lines.drive(Line::din, true);
    lines.drive(Line::clk, true);
    lines.drive(Line::clk, false);
    const sim::Recording early = recorder.since_mark(lines.chain);
    EXPECT_EQ(plain(early.events), plain(lines.events_from(before)));
    EXPECT_TRUE(early.latches.empty());
    EXPECT_EQ(early.modules, 2);

    lines.send({0x0C01});
    const sim::Recording later = recorder.since_mark(lines.chain);
    EXPECT_EQ(plain(later.events), plain(lines.events_from(before)));
    EXPECT_EQ(later.latches.size(), 1u);
    EXPECT_EQ(later.initial, early.initial);
    EXPECT_TRUE(recorder.last_command().empty()) << "still running";

    ASSERT_TRUE(recorder.end_command(lines.chain));
    EXPECT_EQ(plain(recorder.last_command().events), plain(later.events));
    EXPECT_TRUE(recorder.since_mark(lines.chain).empty()) << "the next command has done nothing yet";
}

TEST(CommandRecorder, ACommandThatDroveNothingLeavesTheLastOne)
{
    ChainOnLines lines(1);
    sim::CommandRecorder recorder(lines.chain);
    EXPECT_FALSE(recorder.end_command(lines.chain)) << "nothing yet";
    EXPECT_TRUE(recorder.last_command().empty());

    lines.send({0x0F01});
    ASSERT_TRUE(recorder.end_command(lines.chain));
    const std::vector<LineEvent> shown = recorder.last_command().events;
    EXPECT_FALSE(recorder.end_command(lines.chain));
    EXPECT_EQ(plain(recorder.last_command().events), plain(shown));
    EXPECT_EQ(recorder.last_command().latches.size(), 1u);

    // A new mark drops what the lines did before it, as after a power cycle.
    lines.drive(Line::din, true);
    recorder.mark(lines.chain);
    EXPECT_FALSE(recorder.end_command(lines.chain));
    EXPECT_EQ(plain(recorder.last_command().events), plain(shown));
    lines.drive(Line::load, true);
    ASSERT_TRUE(recorder.end_command(lines.chain));
    EXPECT_EQ(plain(recorder.last_command().events), plain(lines.events_from(lines.chain.events().size() - 1)));
    EXPECT_TRUE(recorder.last_command().initial[sim::Line::din]);
}

// When the record no longer holds the mark's event where it was, the mark is found by
// its time: a count of events alone would miss all or part of the command.
TEST(CommandRecorder, FindsTheMarkInAClearedRecord)
{
    ChainOnLines lines(1);
    lines.send({0x0A05});
    sim::CommandRecorder recorder(lines.chain);
    lines.chain.clear_record();
    lines.send({0x0A06});
    ASSERT_TRUE(recorder.end_command(lines.chain));
    EXPECT_EQ(plain(recorder.last_command().events), plain(lines.events_from(0)));
    ASSERT_EQ(recorder.last_command().latches.size(), 1u);
    EXPECT_EQ(recorder.last_command().latches[0].words, std::vector<std::uint16_t>{0x0A06});
}

TEST(CommandRecorder, FindsTheMarkInATrimmedRecord)
{
    // DIN toggled with CLK low: a record filled fast, with nothing for the chips.
    constexpr std::size_t half = sim::ChainModel::record_limit / 2;
    ChainOnLines lines(1);
    for (std::size_t i = 0; i < half + 100; ++i)
        lines.drive(Line::din, i % 2 == 0);
    sim::CommandRecorder recorder(lines.chain);
    const std::uint64_t mark_t = lines.t;
    for (std::size_t i = 0; i < half; ++i)
        lines.drive(Line::din, i % 2 == 0);
    // The older half went, and with it as many events as the mark counted.
    ASSERT_EQ(lines.chain.events().size(), half + 100);
    ASSERT_LE(lines.chain.events().front().t_ns, mark_t);
    ASSERT_TRUE(recorder.end_command(lines.chain));
    const auto& command = recorder.last_command();
    ASSERT_EQ(command.events.size(), half);
    EXPECT_GT(command.events.front().t_ns, mark_t);
    EXPECT_EQ(command.events.back().t_ns, lines.t);
}

TEST(Recording, TimeZeroIsAMillisecondBeforeTheFirstCallButNeverBeforeZero)
{
    sim::Recording recording;
    EXPECT_EQ(recording.origin_ns(), 0u);
    EXPECT_EQ(recording.end_ns(), 0u);
    recording.events = {{ms / 2, Line::clk, true}, {3 * ms, Line::clk, false}};
    EXPECT_EQ(recording.origin_ns(), 0u);
    EXPECT_EQ(recording.end_ns(), 4 * ms);
    recording.events.front().t_ns = ms;
    EXPECT_EQ(recording.origin_ns(), 0u);
    recording.events.front().t_ns = ms + 1;
    EXPECT_EQ(recording.origin_ns(), 1u);
}

}  // namespace
