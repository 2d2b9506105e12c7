// How bodosvit-cli drives the chain: the wiring, levels, input and timing options, the
// settings remembered for a port beneath them, and what the virtual chain receives
// when they match how it is built and when they do not.
#include "cli/exit_codes.h"
#include "settings/store.h"
#include "tests/cli/run_cli.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::Ended;
using testing_support::registers_line;
using testing_support::run_cli;
using testing_support::TempDir;

const char* const script = "on\ndecode\nwrite --module 1 2 5\n";
// What the script leaves in two modules that received every word as sent.
const std::string landed = registers_line(1, {"2:05", "9:FF", "C:01"}, "ZAPNUTO") +
                           registers_line(2, {"9:FF", "C:01"}, "ZAPNUTO");

std::string joined(const std::vector<std::string>& words)
{
    std::string line;
    for (const auto& word : words)
        line += word + " ";
    return line;
}

// The script on SIM2 with these options; its registers.
Ended run_script(const std::vector<std::string>& options, const std::vector<std::string>& environment = {})
{
    std::vector<std::string> arguments = {"--port", "SIM2", "--sim-fast", "--show=registers"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"run", "-"});
    return run_cli(arguments, script, environment);
}

// A virtual chain driven with settings that do not fit it takes garbage as real chips
// would: the run itself goes well, and only the registers say it.
TEST(CliHookup, TheWordsLandOnlyWhenTheSettingsFitHowTheChainIsBuilt)
{
    struct Case {
        std::vector<std::string> bench;    // how the virtual chain and its adapter are built
        std::vector<std::string> options;  // how the program is told to drive it
        bool lands;
    };
    const std::vector<std::string> no_break_bench = {"--sim-wiring", "no-break"};
    const auto bench = [&](const char* adapter, bool no_break) {
        std::vector<std::string> words = {"--sim-adapter", adapter};
        if (no_break)
            words.insert(words.end(), no_break_bench.begin(), no_break_bench.end());
        return words;
    };
    const std::vector<std::string> no_break_ttl = {"--wiring", "no-break", "--levels", "ttl"};
    const Case cases[] = {
        {bench("ideal", false), {}, true},
        {bench("ttl", false), {"--levels", "ttl"}, true},
        {bench("ttl", false), {"--levels", "ttl", "--timing", "fastest"}, true},
        {bench("ttl", false), {}, false},
        {bench("ideal", false), {"--levels", "ttl"}, false},
        {bench("ideal", false), {"--invert", "din"}, false},
        {bench("ideal", false), {"--invert", "input"}, true},  // writing reads nothing
        {bench("rs232", true), {"--wiring", "no-break"}, true},
        {bench("pl2303-clone", true), no_break_ttl, true},
        {bench("ch340", true), no_break_ttl, true},
        {bench("cdc-acm", true), no_break_ttl, true},
        {bench("pl2303-clone", true), {"--wiring", "no-break"}, false},
        {bench("ideal", true), {}, false},
        {bench("ideal", false), {"--wiring", "no-break"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.bench;
        options.insert(options.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(joined(options));
        const Ended ended = run_script(options);
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        EXPECT_EQ(ended.out == landed, c.lands) << ended.out;
    }
}

// Each option on its own, as the run's first line names the settings in force: the
// value read, and nothing said of what is the default.
TEST(CliHookup, EachOptionIsReadAsTypedAndTheRunSaysWhatIsInForce)
{
    struct Case {
        std::vector<std::string> options;
        std::string in_force;  // after "bodosvit-cli: SIM1: platí "; empty: no line at all
    };
    const Case cases[] = {
        {{}, ""},
        {{"--levels", "rs232", "--wiring", "standard", "--input", "cts", "--invert", "none", "--timing", "original"},
         ""},
        {{"--levels", "ttl"}, "--levels ttl"},
        {{"--wiring", "no-break"}, "--wiring no-break"},
        {{"--invert", "din"}, "--invert din"},
        {{"--invert", "input,din"}, "--invert din,input"},
        {{"--input", "DSR"}, "--input dsr"},
        {{"--input", "ri"}, "--input ri"},
        {{"--timing", "fastest"}, "--timing fastest"},
        {{"--timing", "0,0"}, "--timing fastest"},
        {{"--timing", "1000,10000"}, ""},
        {{"--timing", "250"}, "--timing 250,10000"},
        {{"--timing", "250,2000"}, "--timing 250,2000"},
        {{"--timing", "1000000,0"}, "--timing 1000000,0"},
        {{"--timing", "fastest", "--input", "dcd", "--levels", "ttl", "--wiring", "no-break", "--invert", "din"},
         "--wiring no-break --levels ttl --invert din --input dcd --timing fastest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.options));
        std::vector<std::string> arguments = {"--port", "SIM1", "--sim-fast", "--sim-input", "none"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.emplace_back("clear");
        const Ended ended = run_cli(arguments);
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        EXPECT_EQ(ended.err, c.in_force.empty() ? "" : "bodosvit-cli: SIM1: platí " + c.in_force + "\n");
    }
}

// Settings remembered for a port (by the panel, or by --remember) drive it when no option
// says otherwise; an option given wins over its own setting alone.
TEST(CliHookup, RememberedSettingsApplyUnlessAnOptionSaysOtherwise)
{
    const TempDir dir;
    settings::Settings kept;
    settings::PortSettings ttl;
    ttl.levels.preset = chip::LevelPreset::ttl;
    ttl.timing = {250, 2000};
    kept.set_port_settings("SIM2", ttl);
    ASSERT_EQ(settings::Store(dir / "config" / "bodosvit" / "bodosvit.conf").save(kept), std::nullopt);
    const auto environment = testing_support::config_environment(dir / "config");

    struct Case {
        std::vector<std::string> options;
        bool lands;
        std::string in_force;  // after "bodosvit-cli: SIM2: platí "
    };
    const Case cases[] = {
        {{"--sim-adapter", "ttl"}, true, "zapamatované pro port: --levels ttl --timing 250,2000"},
        {{"--sim-adapter", "ttl", "--levels", "rs232"}, false, "zapamatované pro port: --timing 250,2000"},
        {{"--sim-adapter", "ttl", "--timing", "100"},
         true,
         "--levels ttl --timing 100,2000 (z toho zapamatované pro port: --levels ttl)"},
        {{"--sim-adapter", "ttl", "--invert", "din"},
         false,
         "--levels ttl --invert din --timing 250,2000 (z toho zapamatované pro port: --levels ttl --timing 250,2000)"},
        {{"--sim-adapter", "ideal"}, false, "zapamatované pro port: --levels ttl --timing 250,2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.options));
        const Ended ended = run_script(c.options, environment);
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        EXPECT_EQ(ended.out == landed, c.lands) << ended.out;
        EXPECT_EQ(ended.err, "bodosvit-cli: SIM2: platí " + c.in_force + "\n");
    }
    // Another port remembers nothing.
    const Ended other = run_cli({"--port", "SIM3", "--sim-fast", "--sim-adapter", "ttl", "on"}, {}, environment);
    EXPECT_EQ(other.err, "");
}

// --remember keeps the options given for the port, over what it kept before; without
// it nothing is written, and a file it could not read whole is left as it is.
TEST(CliHookup, RememberKeepsTheOptionsGivenForThePortAndNothingElse)
{
    const TempDir dir;
    const auto environment = testing_support::config_environment(dir / "config");
    const fs::path file = dir / "config" / "bodosvit" / "bodosvit.conf";
    const auto remembered = [&file](const char* port) {
        return settings::Store(file).load().settings.port_settings(port);
    };

    const Ended saved = run_cli({"--port", "sim2", "--levels", "ttl", "--invert", "input", "--remember"}, {}, environment);
    EXPECT_EQ(saved.exit_code, cli::exit_code::done) << saved.err;
    EXPECT_EQ(saved.out + saved.err, "");
    settings::PortSettings expected;
    expected.levels = {chip::LevelPreset::ttl, false, true};
    EXPECT_EQ(remembered("SIM2"), expected);

    // Options for one run only; then a second --remember that changes one more setting
    // and runs its command with everything in force.
    EXPECT_EQ(run_cli({"--port", "SIM2", "--timing", "fastest", "--arrangement", "1x2", "--sim-fast", "on"}, {},
                      environment)
                  .exit_code,
              cli::exit_code::done);
    EXPECT_EQ(remembered("SIM2"), expected);
    const Ended ran = run_cli({"--port", "SIM2", "--sim-fast", "--sim-adapter", "pl2303-clone", "--sim-wiring",
                               "no-break", "--wiring", "no-break", "--arrangement", "1x2", "--remember",
                               "--show=registers", "run", "-"},
                              script, environment);
    EXPECT_EQ(ran.exit_code, cli::exit_code::done) << ran.err;
    EXPECT_EQ(ran.out, landed);
    expected.wiring = chip::WiringKind::no_break;
    expected.arrangement = "1x2";
    EXPECT_EQ(remembered("SIM2"), expected);
    EXPECT_EQ(remembered("SIM1"), settings::PortSettings());

    // A file spoiled by hand: what it says cannot be kept whole, so it stays as it is.
    const std::string spoiled = "[port SIM2]\nlevels=cmos\n";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << spoiled;
    const Ended refused = run_cli({"--port", "SIM2", "--levels", "ttl", "--remember", "on"}, {}, environment);
    EXPECT_EQ(refused.exit_code, cli::exit_code::file_error);
    EXPECT_NE(refused.err.find("bodosvit-cli: SIM2: NASTAVENÍ NELZE ULOŽIT: "), std::string::npos) << refused.err;
    EXPECT_EQ(testing_support::read_file(file), spoiled);
}

}  // namespace
