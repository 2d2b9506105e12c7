// bodosvit-cli as a user runs it: the real executable on virtual ports, checked on what
// the virtual modules show and latched, its messages and exit codes, its waveform
// decoded by sigrok, and a stop by signal in the middle of a command.
#include "cli/exit_codes.h"
#include "cli/registry.h"
#include "tests/cli/run_cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
#ifndef _WIN32
using testing_support::ChildProcess;
#endif
using testing_support::count_lines;
using testing_support::final_levels;
using testing_support::some_words_sent;
using testing_support::Ended;
using testing_support::read_file;
using testing_support::registers_line;
using testing_support::run_cli;
using testing_support::TempDir;

// --- What the modules show after a command line.

struct ShowCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string input;  // the script on stdin, for run -
    std::string shown;
};

TEST(CliShow, CommandLinesOnVirtualPortsShowWhatTheModulesDisplayAndLatched)
{
    const char* const off = "VYPNUTO";
    const char* const on = "ZAPNUTO";
    const std::vector<ShowCase> cases = {
        {"on reaches every module",
         {"--port", "SIM2", "--sim-fast", "--show=registers", "on"},
         "",
         registers_line(1, {"C:01"}, "ZAPNUTO") + registers_line(2, {"C:01"}, "ZAPNUTO")},
        {"each LOAD latches one word a module, module 1 first",
         {"--port", "SIM2", "--sim-fast", "--show=latches", "on"},
         "",
         "1  IO 1 0x0C01 Shutdown 1  IO 2 0x0000 No-Op\n"
         "2  IO 1 0x0C01 Shutdown 1  IO 2 0x0C01 Shutdown 1\n"},
        {"--modules 1 sends one pass: module 1 alone",
         {"--port", "SIM3", "--sim-fast", "--modules", "1", "--show=registers", "on"},
         "",
         registers_line(1, {"C:01"}, "ZAPNUTO") + registers_line(2, {}, "VYPNUTO") +
             registers_line(3, {}, "VYPNUTO")},
        {"the global options may follow the subcommand",
         {"decode", "--port", "SIM1", "--sim-fast", "--show=registers"},
         "",
         registers_line(1, {"9:FF"}, "VYPNUTO")},
        {"the port comes from BODOSVIT_PORT",
         {"--sim-fast", "--show=registers", "scan"},
         "",
         registers_line(1, {"B:07"}, "VYPNUTO")},
        {"matrix undoes decode; off undoes on",
         {"--port", "SIM1", "--sim-fast", "--show=registers", "run", "-"},
         "decode\non\nmatrix\noff\n",
         registers_line(1, {}, "VYPNUTO")},
        {"test on lights every LED of every module, over shutdown",
         {"--port", "SIM1", "--sim-fast", "--sim-modules", "10", "--show=matrix", "test", "on"},
         "",
         "IO 1      IO 2      IO 3      IO 4      IO 5      IO 6      IO 7      IO 8\n" +
             [] {
                 std::string rows;
                 for (int row = 0; row < 8; ++row) {
                     for (int m = 0; m < 8; ++m)
                         rows += m < 7 ? "########  " : "########\n";
                 }
                 return rows;
             }() +
             "\nIO 9      IO 10\n" + [] {
                 std::string rows;
                 for (int row = 0; row < 8; ++row)
                     rows += "########  ########\n";
                 return rows;
             }()},
        {"test off gives the registers back",
         {"--port", "SIM1", "--sim-fast", "--show=registers", "run", "-"},
         "test on\ntest off\n",
         registers_line(1, {}, "VYPNUTO")},
        {"a matrix column is a digit register, bit 0 on top",
         {"--port", "SIM2", "--sim-fast", "--show=matrix", "run", "-"},
         "matrix\nscan\non\nwrite --module 1 1 0x81\nwrite --module 2 8 0xFF\n",
         "IO 1      IO 2\n"
         "#.......  .......#\n"
         "........  .......#\n"
         "........  .......#\n"
         "........  .......#\n"
         "........  .......#\n"
         "........  .......#\n"
         "........  .......#\n"
         "#.......  .......#\n"},
        {"digits as the characters they show, digit 0 on the right",
         {"--port", "SIM2", "--sim-fast", "--show=digits", "run", "-"},
         "decode\nscan\non\nwrite --module 1 1 5\nwrite --module 1 2 0x84\nwrite --module 2 8 0x0B\n"
         "write --module 2 1 0x0F\n",
         "IO 1  [0000004.5]\nIO 2  [E000000 ]\n"},
        {"raw segments read as the letters they draw; digits past the scan limit are dark",
         {"--port", "SIM1", "--sim-fast", "--show=digits", "run", "-"},
         "on\nwrite --module 1 0x0B 2\nwrite --module 1 3 0x37\nwrite --module 1 2 0x4F\nwrite --module 1 1 0x0E\n"
         "write --module 1 4 0x55\n",
         "IO 1  [     HEL]\n"},
        {"clear blanks every digit register and nothing else",
         {"--port", "SIM2", "--sim-fast", "--show=registers", "run", "-"},
         "on\nwrite --module 1 3 0x55\nwrite --module 2 8 0xAA\nwrite --module 2 10 7\nclear\n",
         registers_line(1, {"C:01"}, "ZAPNUTO") + registers_line(2, {"A:07", "C:01"}, "ZAPNUTO")},
        {"write reaches the one module named, in decimal or hexadecimal",
         {"--port", "SIM3", "--sim-fast", "--show=registers", "run", "-"},
         "write --module 2 0x0A 8\nwrite -M 3 10 0XF\n",
         registers_line(1, {}, off) + registers_line(2, {"A:08"}, off) + registers_line(3, {"A:0F"}, off)},
        {"views print one after another",
         {"--port", "SIM1", "--sim-fast", "--show=registers,digits", "on"},
         "",
         registers_line(1, {"C:01"}, on) + "\nIO 1  [        ]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ended ended = run_cli(c.arguments, c.input, {"BODOSVIT_PORT=SIM1"});
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        EXPECT_EQ(ended.err, "");
        EXPECT_EQ(ended.out, c.shown);
    }
}

// --show alone picks the view the chain's Decode Mode suggests; a view is chosen only
// after '=', so the word after --show is always the subcommand.
TEST(CliShow, ShowAloneFitsTheChainsModeAndLeavesTheSubcommandAlone)
{
    const std::string dark_matrix_of_four = [] {
        std::string text = "IO 1      IO 2      IO 3      IO 4\n";
        for (int row = 0; row < 8; ++row)
            text += "........  ........  ........  ........\n";
        return text;
    }();
    const std::vector<ShowCase> cases = {
        {"no decoding: the matrix, in real time as typed", {"--port", "SIM4", "--show", "on"}, "", dark_matrix_of_four},
        {"Code B everywhere: the digits", {"--port", "SIM2", "--sim-fast", "--show", "decode"}, "",
         "IO 1  [        ]\nIO 2  [        ]\n"},
        {"a mixed chain: the registers",
         {"--port", "SIM2", "--sim-fast", "--show", "run", "-"},
         "decode\nwrite --module 2 9 0x0F\n",
         registers_line(1, {"9:FF"}, "VYPNUTO") + registers_line(2, {"9:0F"}, "VYPNUTO")},
        {"after the subcommand too", {"matrix", "--port", "SIM1", "--sim-fast", "--show"}, "",
         "IO 1\n........\n........\n........\n........\n........\n........\n........\n........\n"},
        {"auto among chosen views", {"--port", "SIM1", "--sim-fast", "--show=latches,auto", "decode"}, "",
         "1  IO 1 0x09FF Decode Mode 0xFF\n\nIO 1  [        ]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ended ended = run_cli(c.arguments, c.input);
        EXPECT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;
        EXPECT_EQ(ended.err, "");
        EXPECT_EQ(ended.out, c.shown);
    }
}

// --- Mistakes on the command line: exit 2, a message on stderr, nothing on stdout,
// nothing sent.

TEST(CliUsage, MistakesExitWithTwoAndSayWhatIsWrong)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;  // a part of what stderr says
    };
    const Case cases[] = {
        {{}, "chybí příkaz"},
        {{"--port", "SIM1", "blink"}, "neznámý příkaz: blink"},
        {{"--port", "SIM1", "on", "now"}, "nečekaný argument: now"},
        {{"--port", "LPT1", "on"}, "neznámý port \"LPT1\""},
        {{"--port", "COM10", "on"}, "neznámý port \"COM10\""},
        {{"on"}, "chybí --port"},
        {{"--port", "USB0", "on"}, "chybí --modules: kolik modulů"},
        {{"--port", "SIM1", "--modules", "0", "on"}, "--modules: čekám celé číslo 1–1000"},
        {{"--port", "SIM1", "--modules", "-1", "on"}, "--modules"},
        {{"--port", "SIM1", "--sim-modules", "65", "on"}, "--sim-modules: čekám celé číslo 1–64"},
        {{"--port", "SIM1", "--show=pictures", "on"}, "--show: čekám matrix, display, digits"},
        {{"--port", "SIM1", "--progress"}, "chybí příkaz"},
        {{"--port", "SIM4", "on", "write", "1", "1"}, "chybí --module\nvíce příkazů s argumenty po řadě, jeden na "
                                                       "řádek: printf 'on\\nwrite\\n' | bodosvit-cli … run -\n"
                                                       "nápověda: bodosvit-cli write --help"},
        {{"--port", "SIM4", "--arrangement", "4y1", "on"}, "--arrangement: uspořádání modulů: začíná počtem modulů"},
        {{"--port", "SIM4", "--arrangement", "5x1", "matrix-text", "A"},
         "--arrangement 5x1 má 5 modulů, řetězec 4 moduly (--modules)"},
        {{"--port", "USB0", "--arrangement", "4x1", "--sim-power-cycle", "on"}, "--sim-power-cycle: jen pro virtuální"},
        {{"--port", "SIM4", "matrix-text", "Ahoj€✓"}, "písmo nemá znaky „€“, „✓“"},
        {{"--port", "SIM4", "matrix-text", "A", "--align", "middle"}, "--align: čekám left, centre nebo right"},
        {{"--port", "SIM4", "matrix-text", "A", "--repeat", "2"}, "--repeat vyžaduje --scroll"},
        {{"--port", "SIM4", "matrix-text", "A", "--scroll", "0,5"}, "--scroll: čekám kladné číslo sloupců za sekundu"},
        {{"--port", "SIM4", "matrix-text", "A", "--scroll", "0.5", "--repeat", "0"},
         "--repeat: čekám počet od 1 nebo forever, ne \"0\""},
        {{"--port", "SIM4", "matrix-text", "A", "--scroll", "5"},
         "--scroll 5: tak rychle linky nestihnou, nejvýš 0.76 sloupců za sekundu (celý snímek na 4 modulech"},
        {{"--port", "SIM8", "frames", "f.txt", "--fps", "1"}, "--fps 1: tak rychle linky nestihnou, nejvýš 0.38 snímků"},
        // The limit follows the timing in force.
        {{"--port", "SIM4", "--timing", "100,1000", "matrix-text", "A", "--scroll", "50"},
         "--scroll 50: tak rychle linky nestihnou, nejvýš 7.66 sloupců za sekundu (celý snímek na 4 modulech trvá 131 ms)"},
        {{"--port", "SIM4", "frames", "f.txt"}, "chybí --fps"},
        {{"--port", "SIM4", "frame"}, "chybí SOUBOR"},
        {{"--port", "SIM1", "--modules"}, "--modules: chybí hodnota"},
        {{"--port", "SIM1", "--progress=maybe", "on"}, "--progress: nelze převést \"maybe\""},
        {{"--port", "USB0", "--modules", "2", "--show=matrix", "on"}, "--show: jen pro virtuální port"},
        {{"--port", "USB0", "--modules", "2", "--sim-fast", "on"}, "--sim-fast: jen pro virtuální port"},
        {{"--port", "SIM1", "test"}, "chybí on|off"},
        {{"--port", "SIM1", "test", "maybe"}, "čekám on nebo off, ne \"maybe\""},
        {{"--port", "SIM2", "write", "1", "1"}, "chybí --module"},
        {{"--port", "SIM2", "write", "--module", "3", "1", "1"}, "--module 3: za koncem řetězce (2 moduly)"},
        {{"--port", "SIM2", "write", "--module", "0", "1", "1"}, "--module: čekám celé číslo 1–1000"},
        {{"--port", "SIM2", "write", "--module", "1", "16", "1"}, "REGISTR: čekám celé číslo 0–15"},
        {{"--port", "SIM2", "write", "--module", "1", "1", "0x100"}, "HODNOTA: čekám celé číslo 0–255"},
        {{"--port", "SIM2", "write", "--module", "1", "1", "1.5"}, "HODNOTA: čekám celé číslo 0–255"},
        {{"--port", "SIM2", "run"}, "chybí SOUBOR"},
        {{"--port", "SIM2", "pattern", "srdce.txt"}, "chybí --module MODUL nebo --all"},
        {{"--port", "SIM2", "pattern", "srdce.txt", "--module", "1", "--all"}, "--module nelze spolu s --all"},
        {{"--port", "SIM2", "pattern", "--all"}, "chybí SOUBOR"},
        {{"--port", "SIM2", "pattern", "srdce.txt", "--all", "--rotate", "45"},
         "--rotate: čekám 90, 180 nebo 270, ne \"45\""},
        {{"--port", "SIM2", "pattern", "srdce.txt", "--all", "--mirror", "yes"}, "nečekaný argument: yes"},
        {{"--port", "SIM2", "pattern", "srdce.txt", "--module", "3"}, "--module 3: za koncem řetězce (2 moduly)"},
        {{"--port", "SIM2", "text", "12"}, "chybí --module"},
        {{"--port", "SIM2", "text", "--module", "1"}, "chybí TEXT"},
        {{"--port", "SIM2", "text", "HELLO", "--module", "1"}, "TEXT: Code B neumí znak „O“ (umí 0–9, -, E, H, L, P"},
        {{"--port", "SIM2", "text", "Ahoj!", "--module", "1"}, "TEXT: Code B neumí znaky „A“, „o“, „j“, „!“"},
        {{"--port", "SIM2", "text", "123456789", "--module", "1"}, "TEXT: text zabere 9 míst, modul má jen 8"},
        {{"--port", "SIM2", "text", "1", "--module", "3"}, "--module 3: za koncem řetězce (2 moduly)"},
        {{"--port", "SIM2", "intensity"}, "chybí JAS"},
        {{"--port", "SIM2", "intensity", "16"}, "JAS: čekám celé číslo 0–15"},
        {{"--port", "SIM2", "intensity", "7", "--module", "3"}, "--module 3: za koncem řetězce (2 moduly)"},
        {{"--port", "SIM2", "selftest", "--input", "none"}, "--input: čekám cts, dsr, dcd nebo ri, ne \"none\""},
        {{"--port", "SIM2", "selftest", "--input", "rts"}, "--input: čekám cts, dsr, dcd nebo ri"},
        {{"--port", "SIM2", "--input", "", "on"}, "--input: čekám cts, dsr, dcd nebo ri, ne \"\""},
        {{"--port", "SIM2", "--levels", "cmos", "on"}, "--levels: čekám rs232 nebo ttl, ne \"cmos\""},
        {{"--port", "SIM2", "--levels", "RS-232", "on"}, "--levels: čekám rs232 nebo ttl, ne \"RS-232\""},
        {{"--port", "SIM2", "--wiring", "nobreak", "on"}, "--wiring: čekám standard nebo no-break, ne \"nobreak\""},
        {{"--port", "SIM2", "--invert", "din,clk", "on"}, "--invert: čekám din, input, din,input nebo none, ne"},
        {{"--port", "SIM2", "--invert", "din,din", "on"}, "--invert: čekám din, input, din,input nebo none, ne"},
        {{"--port", "SIM2", "--invert", "din,", "on"}, "--invert: čekám din, input, din,input nebo none, ne"},
        {{"--port", "SIM2", "--invert", "none,din", "on"}, "--invert: čekám din, input, din,input nebo none, ne"},
        {{"--port", "SIM2", "--timing", "slow", "on"},
         "--timing: čekám original, fastest nebo PULZ[,MEZERA] v mikrosekundách 0–1000000, ne \"slow\""},
        {{"--port", "SIM2", "--timing", "1000001", "on"}, "--timing: čekám original, fastest nebo PULZ[,MEZERA]"},
        {{"--port", "SIM2", "--timing", "250,", "on"}, "--timing: čekám original, fastest nebo PULZ[,MEZERA]"},
        {{"--port", "SIM2", "--timing", ",250", "on"}, "--timing: čekám original, fastest nebo PULZ[,MEZERA]"},
        {{"--port", "SIM2", "--timing", "1ms", "on"}, "--timing: čekám original, fastest nebo PULZ[,MEZERA]"},
        {{"--port", "SIM2", "--timing", "250,2000,1", "on"}, "--timing: čekám original, fastest nebo PULZ[,MEZERA]"},
        {{"--levels", "ttl", "--remember"}, "--remember: chybí --port"},
        {{"--port", "SIM2", "--sim-wiring", "ttl", "on"}, "--sim-wiring: čekám standard nebo no-break, ne \"ttl\""},
        {{"--port", "USB0", "--modules", "2", "--sim-wiring", "no-break", "on"}, "--sim-wiring: jen pro virtuální port"},
        {{"--port", "SIM2", "selftest", "--max", "0"}, "--max: čekám celé číslo 1–4096"},
        {{"--port", "SIM2", "selftest", "--max", "4097"}, "--max: čekám celé číslo 1–4096"},
        {{"--port", "SIM2", "--sim-adapter", "fast", "on"},
         "--sim-adapter: čekám ideal|rs232|ttl|ch340|pl2303-clone|cdc-acm|slow|short-break|slow-break|no-break|inverted, ne \"fast\""},
        {{"--port", "SIM2", "--sim-input", "usb", "on"}, "--sim-input: čekám cts, dsr, dcd, ri nebo none, ne \"usb\""},
        {{"--port", "USB0", "--modules", "2", "--sim-adapter", "slow", "selftest"},
         "--sim-adapter: jen pro virtuální port"},
        {{"--port", "USB0", "--modules", "2", "--sim-input", "dsr", "on"}, "--sim-input: jen pro virtuální port"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& word : c.arguments)
            line += word + " ";
        SCOPED_TRACE(line);
        const Ended ended = run_cli(c.arguments);
        EXPECT_EQ(ended.exit_code, cli::exit_code::usage);
        EXPECT_NE(ended.err.find(c.message), std::string::npos) << ended.err;
        EXPECT_EQ(ended.err.rfind("bodosvit-cli: ", 0), 0u) << ended.err;
        EXPECT_EQ(ended.out, "");
    }
}

// Columns a line takes on a terminal: UTF-8 characters, not bytes.
std::size_t columns(const std::string& line)
{
    std::size_t width = 0;
    for (const char c : line)
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return width;
}

TEST(CliUsage, EverySubcommandOfTheTableHasItsHelpInCzechWithinEightyColumns)
{
    const Ended help = run_cli({"--help"});
    EXPECT_EQ(help.exit_code, cli::exit_code::done);
    std::vector<std::string> helps = {help.out};
    for (const cli::Subcommand* command : cli::subcommand_table()) {
        SCOPED_TRACE(command->name);
        EXPECT_NE(help.out.find(std::string("\n  ") + command->name + " "), std::string::npos) << "not listed";
        const Ended ended = run_cli({command->name, "--help"});
        EXPECT_EQ(ended.exit_code, cli::exit_code::done);
        EXPECT_EQ(ended.err, "");
        EXPECT_NE(ended.out.find(std::string("Použití: bodosvit-cli ") + command->name), std::string::npos)
            << ended.out;
        helps.push_back(ended.out);
    }
    for (const char* said : {"--port", "--modules", "--show[=POHLED,…]", "--vcd", "--sim-modules", "--sim-adapter",
                             "--sim-input", "--sim-wiring ZAPOJENÍ", "--wiring ZAPOJENÍ", "--levels ÚROVNĚ",
                             "--invert CO", "--input VSTUP", "--timing ČASOVÁNÍ", "--remember", "Návratové kódy"})
        EXPECT_NE(help.out.find(said), std::string::npos) << said;
    for (const auto& text : helps) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(columns(line), 80u) << line;
        // CLI11's own English words and placeholders.
        for (const char* english : {"Usage", "OPTIONS", "SUBCOMMAND", "Positionals", "REQUIRED", "Env",
                                    " UINT", " INT", " NAME", " KIND", " FILE", " VIEWS", " INPUT", " DEG", " N ",
                                    "{auto}"})
            EXPECT_EQ(text.find(english), std::string::npos) << english << " in\n" << text;
    }

    const Ended version = run_cli({"--version"});
    EXPECT_EQ(version.exit_code, cli::exit_code::done);
    EXPECT_EQ(version.out, std::string("bodosvit-cli ") + BODOSVIT_VERSION +
                               "\nLicence MIT, © 2026 bodosvit developers; bez jakékoli záruky.\n");
}

// --- Ports that cannot open or fail.

TEST(CliPort, APortThatCannotOpenOrFailsSaysSoAsThePanelDoes)
{
#ifndef _WIN32
    // ACM9 has no device on a test machine; where it has one, it is not ours to open.
    if (fs::exists("/dev/ttyACM9"))
        GTEST_SKIP() << "/dev/ttyACM9 exists here";
    const Ended missing = run_cli({"--port", "acm9", "--modules", "1", "on"});
    EXPECT_EQ(missing.exit_code, cli::exit_code::cannot_open);
    EXPECT_EQ(missing.err, "bodosvit-cli: ACM9 : NELZE OTEVŘÍT: neexistuje (No such file or directory) — zkuste SIM1–SIM9 (seznam "
              "portů: bodosvit-cli ports)\n");
#endif

    // A word is 54 line calls (25 a byte, 4 to latch): the adapter is pulled during the
    // second word, and the command ends there having latched the first.
    const Ended pulled =
        run_cli({"--port", "SIM2", "--sim-fast", "--sim-unplug-after", "60", "--show=latches", "on"});
    EXPECT_EQ(pulled.exit_code, cli::exit_code::port_failed);
    EXPECT_EQ(pulled.err, "bodosvit-cli: SIM2 : CHYBA PORTU\n");
    EXPECT_EQ(pulled.out, "1  IO 1 0x0C01 Shutdown 1  IO 2 0x0000 No-Op\n");
}

TEST(CliPort, PortsListsTheVirtualChainsAndOpensNothing)
{
    const Ended ended = run_cli({"ports"});
    EXPECT_EQ(ended.exit_code, cli::exit_code::done);
    EXPECT_EQ(ended.err, "");
    EXPECT_NE(ended.out.find("SIM1  (virtuální)    VIRTUÁLNÍ ŘETĚZEC, 1 modul\n"), std::string::npos) << ended.out;
    EXPECT_NE(ended.out.find("SIM9  (virtuální)    VIRTUÁLNÍ ŘETĚZEC, 9 modulů\n"), std::string::npos);

    const Ended all = run_cli({"ports", "--all"});
#ifdef _WIN32
    // COM1..COM9 whether there or not, then those past COM9 the registry lists.
    EXPECT_GE(count_lines(all.out), 9u + 9u);
    EXPECT_EQ(all.out.rfind("COM1  ", 0), 0u) << all.out;
#else
    EXPECT_EQ(count_lines(all.out), 9u + 10u + 10u + 9u);
    EXPECT_NE(all.out.find("USB0  /dev/ttyUSB0"), std::string::npos);
#endif
}

// --- Scripts.

TEST(CliRun, AScriptStopsAtItsFirstBadLineAndSaysWhich)
{
    struct Case {
        const char* script;
        int line;             // the bad one
        const char* message;  // what is said about it
        std::string shown;    // the lines before it did their work; none after it
    };
    const Case cases[] = {
        {"on\n# a remark\n\ndecode   # Code B\nwrite --module 3 1 1\nscan\n", 5,
         "--module 3: za koncem řetězce (2 moduly)",
         registers_line(1, {"9:FF", "C:01"}, "ZAPNUTO") + registers_line(2, {"9:FF", "C:01"}, "ZAPNUTO")},
        {"on\nwirte --module 1 1 1\nscan\n", 2, "neznámý příkaz: wirte",
         registers_line(1, {"C:01"}, "ZAPNUTO") + registers_line(2, {"C:01"}, "ZAPNUTO")},
        {"scan\ntest sometimes\non\n", 2, "on|off: čekám on nebo off", registers_line(1, {"B:07"}, "VYPNUTO") +
                                                                   registers_line(2, {"B:07"}, "VYPNUTO")},
        {"scan\nwrite --module 1 \"1 2\n", 2, "neukončené uvozovky", registers_line(1, {"B:07"}, "VYPNUTO") +
                                                                         registers_line(2, {"B:07"}, "VYPNUTO")},
        {"run other.txt\n", 1, "neznámý příkaz: run", ""},
        {"scan\nselftest --input dsr\n", 2,
         "nečekané argumenty: --input dsr (--input platí pro celý běh: patří na příkazovou řádku před run)",
         registers_line(1, {"B:07"}, "VYPNUTO") + registers_line(2, {"B:07"}, "VYPNUTO")},
        {"--port SIM1 on\n", 1, "neznámý příkaz: --port", ""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto script = dir.file("prikazy.txt", c.script);
        const Ended ended = run_cli({"--port", "SIM2", "--sim-fast", "--show=registers", "run", script.string()});
        EXPECT_EQ(ended.exit_code, cli::exit_code::usage);
        EXPECT_EQ(ended.err.rfind("bodosvit-cli: " + script.string() + ":" + std::to_string(c.line) + ": " + c.message,
                                  0),
                  0u)
            << ended.err;
        EXPECT_EQ(count_lines(ended.err), 1u) << ended.err;
        EXPECT_EQ(ended.out, c.shown);
    }

    const Ended missing = run_cli({"--port", "SIM2", "run", (dir / "none.txt").string()});
    EXPECT_EQ(missing.exit_code, cli::exit_code::file_error);
    EXPECT_NE(missing.err.find("SOUBOR NELZE OTEVŘÍT"), std::string::npos) << missing.err;

    const Ended from_stdin = run_cli({"--port", "SIM1", "--sim-fast", "run", "-"}, "on\noff\nbad\n");
    EXPECT_EQ(from_stdin.exit_code, cli::exit_code::usage);
    EXPECT_EQ(from_stdin.err, "bodosvit-cli: (stdin):3: neznámý příkaz: bad\n");
}

TEST(CliRun, ACommandThatFailsInAScriptSaysItsLineToo)
{
    // Each word costs about 38 line calls: the adapter is pulled in the third.
    const Ended ended = run_cli({"--port", "SIM1", "--sim-fast", "--sim-unplug-after", "100", "run", "-"},
                                "on\noff\non\n");
    EXPECT_EQ(ended.exit_code, cli::exit_code::port_failed);
    EXPECT_EQ(ended.err, "bodosvit-cli: (stdin):3: SIM1 : CHYBA PORTU\n");
}

#ifndef _WIN32
// sigrok and signals are this side's; Windows has its own stop test.

// --- The waveform, decoded by sigrok.

TEST(CliVcd, TheSavedWaveformDecodesIntoTheBytesSentAndThoseThatCameOut)
{
    const auto sigrok = testing_support::sigrok_cli();
    if (sigrok.empty())
        GTEST_SKIP() << "sigrok-cli is not installed";

    std::vector<int> sent = {0x0C, 0x01, 0x0C, 0x01, 0x09, 0xFF, 0x09, 0xFF, 0x0B, 0x07, 0x0B, 0x07,
                             0x0F, 0x01, 0x0F, 0x01};
    for (int pass = 0; pass < 2; ++pass)
        for (int digit = 1; digit <= 8; ++digit) {
            sent.push_back(digit);
            sent.push_back(0);
        }
    // The last of two modules puts out each byte two words after it went in, after the
    // zeros it powered up with.
    std::vector<int> came_out = {0, 0, 0, 0};
    came_out.insert(came_out.end(), sent.begin(), sent.end() - 4);

    struct Case {
        std::vector<std::string> wiring;
        std::string dout;  // the VCD signal, none when DOUT is wired nowhere
    };
    const Case cases[] = {
        {{}, "DOUT_CTS"},
        {{"--sim-input", "dsr"}, "DOUT_DSR"},
        {{"--sim-input", "none"}, ""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dout);
        const fs::path vcd = dir / "prubeh.vcd";
        std::vector<std::string> arguments = {"--port", "SIM2", "--sim-fast", "--vcd", vcd.string()};
        arguments.insert(arguments.end(), c.wiring.begin(), c.wiring.end());
        arguments.insert(arguments.end(), {"run", "-"});
        const Ended ended = run_cli(arguments, "on\ndecode\nscan\ntest on\nclear\n");
        ASSERT_EQ(ended.exit_code, cli::exit_code::done) << ended.err;

        const auto din = testing_support::spi_bytes(sigrok, vcd, "mosi", c.dout);
        EXPECT_EQ(din.bytes, sent);
        EXPECT_EQ(din.other_output, "") << "sigrok warned or complained";
        if (c.dout.empty()) {
            EXPECT_EQ(read_file(vcd).find("DOUT"), std::string::npos);
        } else {
            const auto dout = testing_support::spi_bytes(sigrok, vcd, "miso", c.dout);
            EXPECT_EQ(dout.bytes, came_out);
            EXPECT_EQ(dout.other_output, "") << "sigrok warned or complained";
        }
    }
}

// --- Stopped by a signal in the middle of a command.

TEST(CliStop, ASignalMidCommandStopsBetweenWordsWithTheLinesAtRest)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const fs::path vcd = dir / "prubeh.vcd";
        // In real time: 64 modules × 8 digits is 512 words, some 20 s to clear.
        ChildProcess child(BODOSVIT_CLI,
                           {"--port", "SIM1", "--sim-modules", "64", "--progress", "--vcd", vcd.string(),
                            "--show=latches", "clear"},
                           {}, testing_support::state_environment(dir / "state"));
        ASSERT_EQ(child.failure(), "");
        ASSERT_TRUE(child.wait_for_err(some_words_sent)) << "no progress from the command";
        child.send(signal);
        const Ended ended = child.finish();

        EXPECT_EQ(ended.signal, 0) << "killed by the signal instead of stopping";
        EXPECT_EQ(ended.exit_code, cli::exit_code::signalled + signal);
        EXPECT_NE(ended.err.find("bodosvit-cli: PŘERUŠENO: zastaveno mezi slovy, linky v klidu\n"), std::string::npos)
            << ended.err;
        const std::size_t latched = count_lines(ended.out);
        EXPECT_GE(latched, 1u);
        EXPECT_LT(latched, 512u) << "the command ran to its end";
        EXPECT_EQ(final_levels(read_file(vcd)), "000");
        // The chain as the stop left it is kept for the next run.
        EXPECT_TRUE(fs::exists(dir / "state" / "bodosvit" / "SIM1.txt"));
    }
}

#endif  // _WIN32

}  // namespace
