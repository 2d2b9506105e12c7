// A SIM port's chain kept between runs of bodosvit-cli, as a real chain stays powered
// between programs, and several subcommands in one run.
#include "cli/exit_codes.h"
#include "tests/cli/run_cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::Ended;
using testing_support::registers_line;
using testing_support::run_cli;
using testing_support::state_environment;
using testing_support::TempDir;

const char* const heart = "........\n.##..##.\n########\n########\n.######.\n..####..\n...##...\n........\n";

TEST(CliKeptChain, ThreeRunsOnOneSimPortBuildOnWhatTheLastLeft)
{
    TempDir dir;
    const auto kept = state_environment(dir / "stav");
    const auto pattern = dir.file("srdce.txt", heart);
    const std::vector<std::string> sim4 = {"--port", "SIM4", "--sim-fast"};
    auto run = [&](std::vector<std::string> words) {
        words.insert(words.begin(), sim4.begin(), sim4.end());
        return run_cli(words, {}, kept);
    };

    // Switched on and scanning all eight columns first: a chain powers up scanning one.
    for (const Ended& ended : {run({"on", "scan"}), run({"pattern", pattern.string(), "--module", "3"})}) {
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        EXPECT_EQ(ended.err, "");
    }
    const Ended shown = run({"--show=matrix"});
    EXPECT_EQ(shown.exit_code, cli::exit_code::done) << shown.err;
    const std::string dark = "........";
    std::string expected = "IO 1      IO 2      IO 3      IO 4\n";
    std::string row;
    for (const char c : std::string(heart)) {
        if (c != '\n') {
            row += c;
            continue;
        }
        expected += dark + "  " + dark + "  " + row + "  " + dark + "\n";
        row.clear();
    }
    EXPECT_EQ(shown.out, expected);

    // A power cycle starts from power-up, and is what the next run finds.
    const Ended cycled = run({"--sim-power-cycle", "--show=registers"});
    EXPECT_EQ(cycled.exit_code, cli::exit_code::done) << cycled.err;
    std::string fresh;
    for (int m = 1; m <= 4; ++m)
        fresh += registers_line(m, {}, "VYPNUTO");
    EXPECT_EQ(cycled.out, fresh);
    EXPECT_EQ(run({"--show=registers"}).out, fresh);

    // Another port's chain is its own.
    EXPECT_EQ(run_cli({"--port", "SIM2", "--show=registers", "on"}, {}, kept).out,
              registers_line(1, {"C:01"}, "ZAPNUTO") + registers_line(2, {"C:01"}, "ZAPNUTO"));
}

TEST(CliKeptChain, AChainOfAnotherLengthIsKeptOnlyWhileAskedFor)
{
    TempDir dir;
    const auto kept = state_environment(dir / "stav");
    ASSERT_EQ(run_cli({"--port", "SIM4", "--sim-modules", "6", "on"}, {}, kept).exit_code, cli::exit_code::done);
    std::string on;
    for (int m = 1; m <= 6; ++m)
        on += registers_line(m, {"C:01"}, "ZAPNUTO");
    EXPECT_EQ(run_cli({"--port", "SIM4", "--sim-modules", "6", "--show=registers"}, {}, kept).out, on);
    // Without it SIM4 has its four modules again, a chain newly powered up, as the
    // commands that count its modules expect.
    std::string fresh;
    for (int m = 1; m <= 4; ++m)
        fresh += registers_line(m, {}, "VYPNUTO");
    EXPECT_EQ(run_cli({"--port", "SIM4", "--show=registers"}, {}, kept).out, fresh);
}

TEST(CliKeptChain, ADamagedStateGivesAFreshChainAndOneLine)
{
    TempDir dir;
    const auto kept = state_environment(dir / "stav");
    ASSERT_EQ(run_cli({"--port", "SIM2", "on"}, {}, kept).exit_code, cli::exit_code::done);
    const fs::path state = dir / "stav" / "bodosvit" / "SIM2.txt";
    ASSERT_TRUE(fs::exists(state));
    for (const std::string& damage : {std::string("nesmysl\n"), std::string(), std::string("\xff\xfe\x00\x01", 4)}) {
        SCOPED_TRACE(damage.size());
        dir.file("stav/bodosvit/SIM2.txt", damage);
        const Ended ended = run_cli({"--port", "SIM2", "--show=registers"}, {}, kept);
        EXPECT_EQ(ended.exit_code, cli::exit_code::done);
        EXPECT_EQ(testing_support::count_lines(ended.err), 1u) << ended.err;
        EXPECT_EQ(ended.err.rfind("bodosvit-cli: SIM2: uložený stav nelze ", 0), 0u) << ended.err;
        EXPECT_NE(ended.err.find("moduly začínají jako po zapnutí napájení"), std::string::npos);
        EXPECT_EQ(ended.out, registers_line(1, {}, "VYPNUTO") + registers_line(2, {}, "VYPNUTO"));
    }
    // The run saved a good state again: the next one says nothing.
    EXPECT_EQ(run_cli({"--port", "SIM2", "on"}, {}, kept).err, "");
}

TEST(CliSeveral, SubcommandsRunInTheOrderTyped)
{
    struct Case {
        std::vector<std::string> subcommands;
        std::vector<std::string> registers;  // of both modules
        const char* state;
    };
    const Case cases[] = {
        {{"on", "matrix", "scan"}, {"9:00", "B:07", "C:01"}, "ZAPNUTO"},
        {{"matrix", "decode", "on", "off"}, {"9:FF"}, "VYPNUTO"},
        {{"decode", "matrix", "intensity", "3", "on"}, {"A:03", "C:01"}, "ZAPNUTO"},
        {{"on", "on"}, {"C:01"}, "ZAPNUTO"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--port", "SIM2", "--sim-fast", "--show=registers"};
        arguments.insert(arguments.end(), c.subcommands.begin(), c.subcommands.end());
        SCOPED_TRACE(c.subcommands.front() + " " + c.subcommands.back());
        const Ended ended = run_cli(arguments);
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        EXPECT_EQ(ended.out, registers_line(1, c.registers, c.state) + registers_line(2, c.registers, c.state));
    }
}

#ifndef _WIN32
TEST(CliKeptChain, ASecondProgramOnTheSamePortIsRefusedAsABusyPort)
{
    TempDir dir;
    const auto kept = state_environment(dir / "stav");
    // In real time: 64 modules × 8 digits is 512 words, some 20 s to clear.
    testing_support::ChildProcess first(BODOSVIT_CLI, {"--port", "SIM1", "--sim-modules", "64", "--progress", "clear"},
                                        {}, kept);
    ASSERT_EQ(first.failure(), "");
    ASSERT_TRUE(first.wait_for_err(testing_support::some_words_sent));

    const Ended second = run_cli({"--port", "SIM1", "on"}, {}, kept);
    EXPECT_EQ(second.exit_code, cli::exit_code::cannot_open);
    EXPECT_EQ(second.err.rfind("bodosvit-cli: SIM1 : NELZE OTEVŘÍT: ", 0), 0u) << second.err;
    // Another SIM port is free.
    EXPECT_EQ(run_cli({"--port", "SIM2", "on"}, {}, kept).exit_code, cli::exit_code::done);

    first.send(SIGTERM);
    EXPECT_EQ(first.finish().exit_code, cli::exit_code::signalled + SIGTERM);
    EXPECT_EQ(run_cli({"--port", "SIM1", "on"}, {}, kept).exit_code, cli::exit_code::done);
}
#endif

}  // namespace
