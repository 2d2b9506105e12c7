// bodosvit-cli's frame commands on the display the matrix modules form (matrix-text,
// frame, frames, --arrangement, --show=display), run as a user runs them on virtual
// ports and checked against the chip model's registers.
#include "chain/matrix_text.h"
#include "chain/pattern_file.h"
#include "cli/exit_codes.h"
#include "settings/store.h"
#include "tests/cli/run_cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using testing_support::count_lines;
using testing_support::Ended;
using testing_support::run_cli;
using testing_support::TempDir;

std::vector<std::uint8_t> columns_of(const std::string& text) { return chain::render_text(text).columns; }

// --show=display of a frame placed on a display of 8-pixel-high modules.
std::string display_of(const std::string& arrangement, const chain::Frame& frame)
{
    return "DISPLEJ " + arrangement + "\n" + chain::frame_text(frame);
}

// What --show=registers prints for modules showing these digit registers after a whole
// frame: no decoding, all eight digits, intensity 8, switched on.
std::string registers_of(const std::vector<std::uint8_t>& digits)
{
    std::string text;
    for (std::size_t m = 0; m * 8 < digits.size(); ++m) {
        std::vector<std::string> set = {"9:00", "A:08", "B:07", "C:01"};
        for (unsigned d = 0; d < 8; ++d) {
            char cell[8];
            std::snprintf(cell, sizeof cell, "%u:%02X", d + 1, digits.at(m * 8 + d));
            set.emplace_back(cell);
        }
        text += testing_support::registers_line(static_cast<int>(m + 1), set, "ZAPNUTO");
    }
    return text;
}

std::size_t lines_with(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

TEST(CliMatrixText, TextLightsItsColumnsAcrossTheModulesWhateverTheChainHeld)
{
    // The chain first in Code B, switched off and dimmed: a frame sets what it relies on.
    const std::string before = "decode\noff\nintensity 2\nwrite --module 2 0x0B 3\n";
    struct Case {
        const char* line;
        chain::Align align;
    };
    const std::string text = "AHOJ čau";
    const Case cases[] = {
        {"matrix-text \"AHOJ čau\"\n", chain::Align::left},
        {"matrix-text \"AHOJ čau\" --align centre\n", chain::Align::centre},
        {"matrix-text \"AHOJ čau\" --align right\n", chain::Align::right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Ended ended = run_cli({"--port", "SIM4", "--sim-fast", "--show=registers", "run", "-"}, before + c.line);
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        // Module 1 at the left, digit register k its k-th column, bit 0 the top row.
        const chain::Frame frame = chain::placed(columns_of(text), 32, 8, c.align);
        std::vector<std::uint8_t> digits(32);
        for (unsigned x = 0; x < 32; ++x)
            for (unsigned y = 0; y < 8; ++y)
                digits[x] |= static_cast<std::uint8_t>(frame.lit(x, y) ? 1u << y : 0u);
        EXPECT_EQ(ended.out, registers_of(digits));
    }
}

TEST(CliMatrixText, TheDisplayShowsTheTextHoweverTheModulesAreMounted)
{
    const std::string text = "Příliš žluťoučký kůň";
    for (const char* const arrangement : {"4x1", "4x1,top-right", "4x1,180,mirror", "2x2-serpentine"}) {
        SCOPED_TRACE(arrangement);
        const Ended ended = run_cli(
            {"--port", "SIM4", "--sim-fast", "--arrangement", arrangement, "--show", "matrix-text", text});
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        const bool square = std::string(arrangement) == "2x2-serpentine";
        const unsigned width = square ? 16 : 32;
        const unsigned height = square ? 16 : 8;
        EXPECT_EQ(ended.out, display_of(arrangement, chain::placed(columns_of(text), width, height, chain::Align::left)));
    }
}

TEST(CliMatrixText, ALetterTheFontLacksIsRefusedByNameAndNothingIsSent)
{
    const Ended ended = run_cli({"--port", "SIM4", "--sim-fast", "--show=latches", "matrix-text", "Ahoj € ✓"});
    EXPECT_EQ(ended.exit_code, cli::exit_code::usage);
    EXPECT_EQ(ended.err, "bodosvit-cli: písmo nemá znaky „€“, „✓“\n");
    EXPECT_EQ(ended.out, "");
}

TEST(CliMatrixText, AScrollRunsItsPassesAndEndsBlankOrOnItsEnd)
{
    const std::string text = "Žluťoučký kůň";
    const chain::Frame blank(32, 8);
    struct Case {
        std::vector<std::string> options;
        chain::Frame last;
    };
    const Case cases[] = {
        {{"--repeat", "1"}, blank},
        {{"--repeat", "2", "--keep"}, chain::placed(columns_of(text), 32, 8, chain::Align::right)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back());
        std::vector<std::string> arguments = {"--port",       "SIM4", "--sim-fast", "--show=display,latches",
                                              "matrix-text", text,   "--scroll",   "0.75"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Ended ended = run_cli(arguments);
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        const std::string shown = display_of("4x1", c.last);
        EXPECT_EQ(ended.out.substr(0, shown.size()), shown);
        // Steps of 1.3 s: a whole frame, with Shutdown off, again at least every few seconds.
        const std::size_t steps = columns_of(text).size();
        EXPECT_GT(count_lines(ended.out), steps) << "fewer loads than steps";
        EXPECT_GE(lines_with(ended.out, "IO 1 0x0C01 Shutdown 1"), steps * 1300 / 5000 / 2);
    }
}

TEST(CliFrames, AFileTheDisplaysSizeIsOneFrameAndAFileOfFramesPlaysToItsLast)
{
    TempDir dir;
    chain::Frame first(16, 16);
    chain::Frame second(16, 16);
    for (unsigned k = 0; k < 16; ++k) {
        first.set(k, k, true);       // a diagonal
        second.set(k, 15 - k, true);  // the other one
        second.set(k, 0, true);
    }
    const auto one = dir.file("jeden.txt", chain::frame_text(first));
    const auto two = dir.file("dva.txt", chain::frame_text(first) + "\n" + chain::frame_text(second));
    const std::vector<std::string> display = {"--port", "SIM4", "--sim-fast", "--arrangement", "2x2-serpentine",
                                              "--show=display"};

    auto with = [&](std::vector<std::string> words) {
        std::vector<std::string> arguments = display;
        arguments.insert(arguments.end(), words.begin(), words.end());
        return run_cli(arguments);
    };
    const Ended frame = with({"frame", one.string()});
    EXPECT_EQ(frame.exit_code, cli::exit_code::done) << frame.err;
    EXPECT_EQ(frame.out, display_of("2x2-serpentine", first));

    const Ended frames = with({"frames", two.string(), "--fps", "0.5"});
    EXPECT_EQ(frames.exit_code, cli::exit_code::done) << frames.err;
    EXPECT_EQ(frames.out, display_of("2x2-serpentine", second));

    // A file of another size is refused where it stops fitting, and nothing is sent.
    const auto narrow = dir.file("uzky.txt", "########\n");
    const Ended refused = run_cli({"--port", "SIM4", "--sim-fast", "--show=latches", "frame", narrow.string()});
    EXPECT_EQ(refused.exit_code, cli::exit_code::file_error);
    EXPECT_EQ(refused.err.rfind("bodosvit-cli: SNÍMEK " + narrow.string() + ": řádek 1", 0), 0u) << refused.err;
    EXPECT_EQ(refused.out, "");
}

// The panel remembers an arrangement per port in the settings file; a run on that port
// without --arrangement uses it, one with --arrangement does not, and a spoiled one is
// said and left unused.
TEST(CliDisplay, ARunWithoutArrangementTakesThePortsRememberedOne)
{
    const TempDir dir;
    settings::Settings kept;
    for (const auto& [port, arrangement] : {std::pair{"SIM4", "2x2-serpentine"}, std::pair{"SIM3", "3x1,nahoru"}}) {
        settings::PortSettings remembered;
        remembered.arrangement = arrangement;
        kept.set_port_settings(port, remembered);
    }
    ASSERT_EQ(settings::Store(dir / "config" / "bodosvit" / "bodosvit.conf").save(kept), std::nullopt);
    const auto environment = testing_support::config_environment(dir / "config");

    struct Case {
        std::vector<std::string> arguments;
        std::string display;       // the first line --show=display prints
        std::string err_contains;  // empty: nothing said
    };
    const std::vector<Case> cases = {
        {{"--port", "SIM4"}, "DISPLEJ 2x2-serpentine", ""},
        {{"--port", "sim4"}, "DISPLEJ 2x2-serpentine", ""},
        {{"--port", "SIM4", "--arrangement", "4x1"}, "DISPLEJ 4x1", ""},
        {{"--port", "SIM2"}, "DISPLEJ 2x1", ""},
        {{"--port", "SIM3"}, "DISPLEJ 3x1", "bodosvit-cli: SIM3: zapamatované uspořádání \"3x1,nahoru\" neplatí"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--sim-fast", "--show=display"});
        const Ended ended = run_cli(arguments, {}, environment);
        SCOPED_TRACE(arguments.front() + " " + arguments[1]);
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        EXPECT_EQ(ended.out.substr(0, ended.out.find('\n')), c.display);
        if (c.err_contains.empty())
            EXPECT_EQ(ended.err, "");
        else
            EXPECT_NE(ended.err.find(c.err_contains), std::string::npos) << ended.err;
    }

    // Without the folder named, a run reads no settings of the user's or of this test.
    const Ended fresh = run_cli({"--port", "SIM4", "--sim-fast", "--show=display"});
    EXPECT_EQ(fresh.out.substr(0, fresh.out.find('\n')), "DISPLEJ 4x1");
}

}  // namespace
