// bodosvit-cli's commands for one module or all of them (write, pattern, text,
// intensity) and its chain test, run as a user runs them on virtual ports.
#include "cli/exit_codes.h"
#include "tests/cli/run_cli.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using testing_support::Ended;
using testing_support::registers_line;
using testing_support::run_cli;
using testing_support::TempDir;

using Picture = std::array<std::string, 8>;  // rows of '#' and '.', the top first

const Picture dark = {"........", "........", "........", "........",
                      "........", "........", "........", "........"};

// What --show matrix prints for a chain of up to eight modules.
std::string matrix_of(const std::vector<Picture>& modules)
{
    std::string text;
    for (std::size_t m = 0; m < modules.size(); ++m) {
        const std::string caption = "IO " + std::to_string(m + 1);
        text += m + 1 < modules.size() ? caption + std::string(10 - caption.size(), ' ') : caption + "\n";
    }
    for (std::size_t row = 0; row < 8; ++row)
        for (std::size_t m = 0; m < modules.size(); ++m)
            text += modules[m][row] + (m + 1 < modules.size() ? "  " : "\n");
    return text;
}

std::string file_text(const Picture& picture)
{
    std::string text;
    for (const auto& row : picture)
        text += row + "\n";
    return text;
}

// --- One module changes, the others keep what they held.

TEST(CliWrite, OnlyTheModuleNamedChangesWhateverTheShiftRegistersHeld)
{
    // After a write to module 1, module 2's shift register holds that word: a write
    // that pushed its word down without No-Ops in front would latch it into module 2.
    const Ended ended = run_cli({"--port", "SIM3", "--sim-fast", "--show=registers", "run", "-"},
                                "write --module 1 1 0x11\nwrite --module 1 2 0x22\nwrite --module 2 3 0x33\n");
    EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
    EXPECT_EQ(ended.out, registers_line(1, {"1:11", "2:22"}, "VYPNUTO") + registers_line(2, {"3:33"}, "VYPNUTO") +
                             registers_line(3, {}, "VYPNUTO"));

    const Ended latched =
        run_cli({"--port", "SIM3", "--sim-fast", "--show=latches", "write", "-M", "2", "1", "0x55"});
    EXPECT_EQ(latched.out, "1  IO 1 0x0000 No-Op  IO 2 0x0155 Digit 0 0x55  IO 3 0x0000 No-Op\n");
}

// --- Patterns, in every orientation, on one module of a chain or on all.

TEST(CliPattern, APatternFileReachesItsModuleTurnedAsAskedAndNoOther)
{
    // A corner with arms of different lengths: each of the eight orientations differs.
    const Picture corner = {"###.....", "#.......", "........", "........",
                            "........", "........", "........", "........"};
    struct Case {
        std::vector<std::string> orientation;
        Picture shown;
    };
    const Case cases[] = {
        {{}, corner},
        {{"--rotate", "90"},
         {"......##", ".......#", ".......#", "........", "........", "........", "........", "........"}},
        {{"--rotate", "180"},
         {"........", "........", "........", "........", "........", "........", ".......#", ".....###"}},
        {{"--rotate", "270"},
         {"........", "........", "........", "........", "........", "#.......", "#.......", "##......"}},
        {{"--mirror"},
         {".....###", ".......#", "........", "........", "........", "........", "........", "........"}},
        {{"--mirror", "--rotate", "90"},
         {"........", "........", "........", "........", "........", ".......#", ".......#", "......##"}},
        {{"--rotate", "180", "--mirror"},
         {"........", "........", "........", "........", "........", "........", "#.......", "###....."}},
        {{"--mirror", "--rotate", "270"},
         {"##......", "#.......", "#.......", "........", "........", "........", "........", "........"}},
        {{"--rotate", "0"}, corner},
    };
    TempDir dir;
    const auto file = dir.file("roh.txt", file_text(corner));
    for (const auto& c : cases) {
        std::string line = "pattern " + file.string() + " --module 2";
        for (const auto& word : c.orientation)
            line += " " + word;
        SCOPED_TRACE(line);
        const Ended ended = run_cli({"--port", "SIM3", "--sim-fast", "--show=matrix", "run", "-"},
                                    "scan\non\n" + line + "\n");
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        EXPECT_EQ(ended.err, "");
        EXPECT_EQ(ended.out, matrix_of({dark, c.shown, dark}));
    }

    const Ended all = run_cli({"--port", "SIM3", "--sim-fast", "--show=matrix", "run", "-"},
                              "scan\non\npattern " + file.string() + " --all --rotate 180\n");
    const Picture turned = cases[2].shown;
    EXPECT_EQ(all.out, matrix_of({turned, turned, turned})) << all.err;
}

TEST(CliPattern, AFileThatIsNoPatternSaysWhereAndSendsNothing)
{
    TempDir dir;
    const auto bad = dir.file("spatne.txt", "........\n...#....\n..#.x...\n");
    const auto missing = dir / "neni.txt";
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        std::string message;  // all stderr says
        std::string shown;    // what was done before; nothing when the port never opened
    };
    const Case cases[] = {
        {{"pattern", bad.string(), "--all"},
         "",
         "bodosvit-cli: OBRAZEC " + bad.string() + ": řádek 3, sloupec 5: znak „x“ tam nepatří; obrazec píše jen # "
                                                   "(svítí) a . (nesvítí)\n",
         ""},
        {{"pattern", missing.string(), "-M", "1"},
         "",
         "bodosvit-cli: OBRAZEC " + missing.string() + ": nelze otevřít: neexistuje (No such file or directory)\n",
         ""},
        {{"run", "-"},
         "on\npattern " + bad.string() + " --module 1\non\n",
         "bodosvit-cli: (stdin):2: OBRAZEC " + bad.string() + ": řádek 3, sloupec 5: znak „x“ tam nepatří; obrazec "
                                                              "píše jen # (svítí) a . (nesvítí)\n",
         registers_line(1, {"C:01"}, "ZAPNUTO") + registers_line(2, {"C:01"}, "ZAPNUTO")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> arguments = {"--port", "SIM2", "--sim-fast", "--show=registers"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Ended ended = run_cli(arguments, c.input);
        EXPECT_EQ(ended.exit_code, cli::exit_code::file_error);
        EXPECT_EQ(ended.err, c.message);
        EXPECT_EQ(ended.out, c.shown);
    }
}

// --- Text on seven-segment modules, brightness.

TEST(CliText, TextAndBrightnessReachTheirModulesAsTheDialogsSendThem)
{
    struct Case {
        const char* what;
        std::string script;  // on SIM4, after "scan" and "on"
        std::string shown;   // --show digits,registers
    };
    const Case cases[] = {
        {"text starts on the left digit, points light the place before them, others keep blank",
         "text 1.2.3.4 --module 1\ntext \".5.\" -M 2\ntext 'HELP  -.' --module 3\n",
         "IO 1  [1.2.3.4    ]\nIO 2  [ .5.      ]\nIO 3  [HELP  -. ]\nIO 4  [        ]\n\n" +
             registers_line(1, {"1:0F", "2:0F", "3:0F", "4:0F", "5:04", "6:83", "7:82", "8:81", "9:FF", "B:07", "C:01"},
                            "ZAPNUTO") +
             registers_line(2, {"1:0F", "2:0F", "3:0F", "4:0F", "5:0F", "6:0F", "7:85", "8:8F", "9:FF", "B:07", "C:01"},
                            "ZAPNUTO") +
             registers_line(3, {"1:0F", "2:8A", "3:0F", "4:0F", "5:0E", "6:0D", "7:0B", "8:0C", "9:FF", "B:07", "C:01"},
                            "ZAPNUTO") +
             registers_line(4, {"B:07", "C:01"}, "ZAPNUTO")},
        {"a text may start with a minus, after --",
         "text --module 4 -- -12\n",
         "IO 1  [        ]\nIO 2  [        ]\nIO 3  [        ]\nIO 4  [-12     ]\n\n" +
             registers_line(1, {"B:07", "C:01"}, "ZAPNUTO") + registers_line(2, {"B:07", "C:01"}, "ZAPNUTO") +
             registers_line(3, {"B:07", "C:01"}, "ZAPNUTO") +
             registers_line(4, {"1:0F", "2:0F", "3:0F", "4:0F", "5:0F", "6:02", "7:01", "8:0A", "9:FF", "B:07", "C:01"},
                            "ZAPNUTO")},
        {"--no-decode leaves Decode Mode as it is: the Code B bytes light as raw segments",
         "text 8 --module 2 --no-decode\n",
         "IO 1  [        ]\nIO 2  [_ttttttt]\nIO 3  [        ]\nIO 4  [        ]\n\n" +
             registers_line(1, {"B:07", "C:01"}, "ZAPNUTO") +
             registers_line(2, {"1:0F", "2:0F", "3:0F", "4:0F", "5:0F", "6:0F", "7:0F", "8:08", "B:07", "C:01"},
                            "ZAPNUTO") +
             registers_line(3, {"B:07", "C:01"}, "ZAPNUTO") + registers_line(4, {"B:07", "C:01"}, "ZAPNUTO")},
        {"intensity without --module reaches every module; with it, that one alone",
         "intensity 9\nintensity 0x3 --module 2\n",
         "IO 1  [        ]\nIO 2  [        ]\nIO 3  [        ]\nIO 4  [        ]\n\n" +
             registers_line(1, {"A:09", "B:07", "C:01"}, "ZAPNUTO") +
             registers_line(2, {"A:03", "B:07", "C:01"}, "ZAPNUTO") +
             registers_line(3, {"A:09", "B:07", "C:01"}, "ZAPNUTO") +
             registers_line(4, {"A:09", "B:07", "C:01"}, "ZAPNUTO")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ended ended = run_cli({"--port", "SIM4", "--sim-fast", "--show=digits,registers", "run", "-"},
                                    "scan\non\n" + c.script);
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        EXPECT_EQ(ended.err, "");
        EXPECT_EQ(ended.out, c.shown);
    }
}

// --- The chain test.

TEST(CliSelfTest, TheChainTestReportsInTheSharedWordsAndExitsFiveOnAFault)
{
    struct Case {
        std::vector<std::string> arguments;  // after --port SIMn --sim-fast
        int exit_code;
        std::vector<std::string> said;  // lines of the report, in order
        const char* problem;            // on stderr: a part of it on a failure, all of it otherwise
    };
    const Case cases[] = {
        {{"--port", "SIM4", "selftest"},
         cli::exit_code::done,
         {"[v pořádku] Posloupnost se vrátila na vstupu CTS: řetěz má 4 moduly.", "[poznámka] POČET IO není vyplněn.",
          "[v pořádku] DIN drží break, jak panel potřebuje", "Adaptér:", "  Break: adaptér ho přijal"},
         ""},
        {{"--port", "SIM2", "--sim-modules", "12", "--modules", "12", "selftest"},
         cli::exit_code::done,
         {"řetěz má 12 modulů.", "[v pořádku] POČET IO (12) souhlasí."},
         ""},
        {{"--port", "SIM3", "--sim-input", "dsr", "selftest", "--input", "dsr"},
         cli::exit_code::done,
         {"[v pořádku] Posloupnost se vrátila na vstupu DSR: řetěz má 3 moduly."},
         "bodosvit-cli: SIM3: platí --input dsr\n"},
        {{"--port", "SIM3", "--sim-adapter", "inverted", "selftest"},
         cli::exit_code::done,
         {"řetěz má 3 moduly.", "[poznámka] Vstup CTS čte obráceně"},
         ""},
        {{"--port", "SIM1", "--sim-adapter", "slow", "selftest"},
         cli::exit_code::done,
         {"řetěz má 1 modul.", "[poznámka] Adaptér je pomalý: změna linky trvá až 1,00 ms"},
         ""},
        {{"--port", "SIM2", "--sim-adapter", "no-break", "selftest"},
         cli::exit_code::selftest_fault,
         {"[problém] Adaptér odmítl nastavit break", "  Break: adaptér ho odmítl"},
         "Adaptér odmítl nastavit break"},
        {{"--port", "SIM2", "--sim-adapter", "short-break", "selftest"},
         cli::exit_code::selftest_fault,
         {"řetěz má 2 moduly.", "[problém] Adaptér ukončí break sám po"},
         "Adaptér ukončí break sám po"},
        {{"--port", "SIM2", "--sim-adapter", "slow-break", "selftest"},
         cli::exit_code::selftest_fault,
         {"[problém] Adaptér napodobuje break jedním pomalým znakem"},
         "Adaptér napodobuje break"},
        {{"--port", "SIM2", "selftest", "--input", "dcd"},
         cli::exit_code::selftest_fault,
         {"[problém] Na vstupu DCD není žádný signál: celou dobu 0."},
         "Na vstupu DCD není žádný signál"},
        {{"--port", "SIM2", "--sim-input", "none", "selftest"},
         cli::exit_code::selftest_fault,
         {"[problém] Na vstupu CTS není žádný signál"},
         "Na vstupu CTS není žádný signál"},
        {{"--port", "SIM2", "--sim-input", "none", "--sim-adapter", "inverted", "selftest"},
         cli::exit_code::selftest_fault,
         {"[problém] Vstup CTS je celou dobu v 1."},
         "Vstup CTS je celou dobu v 1."},
        {{"--port", "SIM2", "--modules", "3", "selftest"},
         cli::exit_code::selftest_fault,
         {"řetěz má 2 moduly.", "[problém] POČET IO je 3, ale řetěz má jen 2 moduly."},
         "POČET IO je 3, ale řetěz má jen 2 moduly."},
        {{"--port", "SIM9", "--sim-modules", "10", "selftest", "--max", "9"},
         cli::exit_code::selftest_fault,
         {"[problém] Vstup CTS se mění, ale vyslaná posloupnost se nevrátila v žádné délce do 9 modulů."},
         "se nevrátila v žádné délce do 9 modulů"},
        // The adapters people own: the options that work, on a line to copy.
        {{"--port", "SIM4", "--sim-adapter", "ttl", "selftest"},
         cli::exit_code::selftest_fault,
         {"řetěz má 4 moduly.", "[problém] Adaptér má úrovně TTL", "\nFunguje s volbami: --levels ttl\n"},
         "Adaptér má úrovně TTL"},
        {{"--port", "SIM2", "--sim-adapter", "pl2303-clone", "selftest"},
         cli::exit_code::selftest_fault,
         {"[problém] Adaptér odmítl nastavit break", "\nPo přepojení použijte volby: --wiring no-break\n"},
         "Adaptér odmítl nastavit break"},
        {{"--port", "SIM2", "--sim-adapter", "cdc-acm", "selftest"},
         cli::exit_code::selftest_fault,
         {"CDC-ACM", "\nPo přepojení použijte volby: --wiring no-break --input dsr\n"},
         "Adaptér odmítl nastavit break"},
        {{"--port", "SIM2", "--sim-unplug-after", "200", "selftest"},
         cli::exit_code::port_failed,
         {"[problém] Port selhal uprostřed testu"},
         "SIM2 : CHYBA PORTU"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--sim-fast"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::string line;
        for (const auto& word : arguments)
            line += word + " ";
        SCOPED_TRACE(line);
        const Ended ended = run_cli(arguments);
        EXPECT_EQ(ended.exit_code, c.exit_code);
        std::size_t at = 0;
        for (const auto& said : c.said) {
            at = ended.out.find(said, at);
            EXPECT_NE(at, std::string::npos) << said << "\n" << ended.out;
        }
        if (c.exit_code == cli::exit_code::done) {
            EXPECT_EQ(ended.err, c.problem);
        } else {
            EXPECT_NE(ended.err.find(c.problem), std::string::npos) << ended.err;
        }
        if (c.exit_code == cli::exit_code::selftest_fault) {
            EXPECT_NE(ended.err.find("bodosvit-cli: TEST ZAPOJENÍ našel problém: "), std::string::npos) << ended.err;
        }
    }
}

// --find-timing walks down the timings until one fails and prints the one to use: on a
// USB adapter's timing it stops where the pulse no longer covers the input's poll.
TEST(CliSelfTest, FindTimingPrintsEveryStepAndTheTimingToUse)
{
    struct Case {
        std::vector<std::string> arguments;  // after --sim-fast
        int exit_code;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {{"--port", "SIM2", "selftest", "--find-timing"},
         cli::exit_code::done,
         {"jako originál: prošlo 3 z 3", "co nejrychleji: prošlo 3 z 3",
          "Nabízím s rezervou: impulz 10 µs, mezera 10 µs.", "celý obraz (2 moduly 8×8)", "--timing 10,10"}},
        {{"--port", "SIM2", "--sim-adapter", "slow", "selftest", "--find-timing"},
         cli::exit_code::done,
         {"impulz 1000 µs, mezera 1000 µs: prošlo 3 z 3", "impulz 500 µs, mezera 500 µs: prošlo 0 z 1",
          "Nabízím s rezervou: impulz 1000 µs, mezera 2000 µs.", "--timing 1000,2000"}},
        {{"--port", "SIM2", "--sim-input", "none", "selftest", "--find-timing"},
         cli::exit_code::selftest_fault,
         {"jako originál: prošlo 0 z 1", "nejdřív zprovozněte řetěz"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--sim-fast"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.arguments[2]);
        const Ended ended = run_cli(arguments);
        EXPECT_EQ(ended.exit_code, c.exit_code) << ended.err;
        std::size_t at = 0;
        for (const auto& said : c.said) {
            at = ended.out.find(said, at);
            EXPECT_NE(at, std::string::npos) << said << "\n" << ended.out;
        }
        if (c.exit_code == cli::exit_code::selftest_fault) {
            EXPECT_NE(ended.err.find("ani časování jako originál neprošlo"), std::string::npos) << ended.err;
        }
    }
}

TEST(CliSelfTest, AFaultStopsAScriptAtItsLineAndTheTestLatchesNothing)
{
    const Ended faulty =
        run_cli({"--port", "SIM2", "--sim-fast", "--sim-input", "none", "--show=registers", "run", "-"},
                "on\nselftest\noff\n");
    EXPECT_EQ(faulty.exit_code, cli::exit_code::selftest_fault);
    EXPECT_EQ(faulty.err.rfind("bodosvit-cli: (stdin):2: TEST ZAPOJENÍ našel problém: ", 0), 0u) << faulty.err;
    EXPECT_NE(faulty.out.find(registers_line(2, {"C:01"}, "ZAPNUTO")), std::string::npos) << faulty.out;

    // LOAD stays low the whole test: the modules keep their registers and nothing latches.
    const Ended passed = run_cli({"--port", "SIM2", "--sim-fast", "--show=latches", "run", "-"}, "selftest\n");
    EXPECT_EQ(passed.exit_code, cli::exit_code::done) << passed.err;
    EXPECT_EQ(passed.out.find("IO 1 0x"), std::string::npos) << passed.out;
}

}  // namespace
