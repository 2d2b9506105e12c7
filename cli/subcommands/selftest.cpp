// selftest: a bit sequence through the chain, read back from the last module's DOUT;
// exit code 5 when the shared report finds a problem.
#include "chain/find_timing.h"
#include "chain/find_timing_text.h"
#include "chain/self_test.h"
#include "chain/self_test_text.h"
#include "chip/lines.h"
#include "cli/exit_codes.h"
#include "cli/session.h"
#include "cli/subcommand.h"
#include "cli/validators.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace cli::subcommands {
namespace {

// What counts as a fault of the chain: every finding the shared report marks as a
// problem. An inverted input, a slow adapter or an empty POČET IO are notes: the chain
// can be driven as it is. The first problem's text, if any.
std::optional<std::string> first_problem(const std::vector<chain::Finding>& findings)
{
    for (const auto& finding : findings)
        if (finding.severity == chain::Severity::problem)
            return finding.text;
    return std::nullopt;
}

// --find-timing: the self-test at shorter and shorter timings; prints every step and the
// --timing value to use. Exit 5 when not even the original timing passes every run.
int run_find_timing(Session& session, chain::SelfTestSettings settings)
{
    chain::FoundTiming found;
    const int code = session.run_chain([&settings, &found](chain::Link& link) {
        settings.input = link.wiring().dout;
        found = chain::find_fastest_timing(link.port(), link.clock(), link.hookup(), settings, 3, link.progress());
        // Ended as the command's own failure or stop would be, with what was found kept.
        if (found.outcome == chain::Outcome::port_failed)
            throw chain::PortFailed();
        if (found.outcome == chain::Outcome::stopped)
            throw chain::Stopped();
    });
    if (found.steps.empty())
        return code;
    session.streams().out << chain::found_timing_text(found);
    session.streams().out.flush();
    if (code != exit_code::done)
        return code;
    if (!found.offered)
        return session.fail(exit_code::selftest_fault,
                            "TEST ZAPOJENÍ našel problém: ani časování jako originál neprošlo pokaždé");
    return exit_code::done;
}

int run_self_test(Session& session, int max_modules, bool find_timing)
{
    chain::SelfTestSettings settings;
    settings.expected_modules = static_cast<int>(session.settings().modules.value_or(0));
    // A chain as long as --modules says is looked for, unless --max says otherwise.
    settings.max_modules = max_modules > 0 ? max_modules : std::max(settings.max_modules, settings.expected_modules);
    if (find_timing)
        return run_find_timing(session, settings);
    chain::SelfTestReport report;
    // The input is the one the settings in force name: the global --input, or the port's remembered one.
    const int code = session.run_chain([&settings, &report](chain::Link& link) {
        settings.input = link.wiring().dout;
        chain::self_test(link, settings, report);
    });
    chain::Outcome outcome = chain::Outcome::done;
    if (code == exit_code::port_failed)
        outcome = chain::Outcome::port_failed;
    else if (code >= exit_code::signalled)
        outcome = chain::Outcome::stopped;
    else if (code != exit_code::done)
        return code;  // the port never opened: the test sent nothing to report on
    session.streams().out << chain::self_test_text(report, outcome);
    // The options that would work, on a line of their own to copy.
    if (const std::string options = chain::recommended_options(report); code == exit_code::done && !options.empty())
        session.streams().out << (report.works_with ? "\nFunguje s volbami: " : "\nPo přepojení použijte volby: ")
                              << options << '\n';
    session.streams().out.flush();
    if (code != exit_code::done)
        return code;
    if (const auto problem = first_problem(chain::self_test_findings(report, outcome)))
        return session.fail(exit_code::selftest_fault, "TEST ZAPOJENÍ našel problém: " + *problem);
    return exit_code::done;
}

struct SelfTestArgs {
    unsigned max = 0;
    bool find_timing = false;
};

ActionMaker define(CLI::App& command)
{
    auto args = std::make_shared<SelfTestArgs>();
    command
        .add_option("--max", args->max,
                    "Nejdelší hledaný řetězec, 1–" + std::to_string(chain::max_test_modules) +
                        " modulů; výchozí 64, nebo --modules, je-li větší.")
        ->type_name("POČET")
        ->transform(number_in(1, static_cast<std::uint64_t>(chain::max_test_modules)));
    command.add_flag("--find-timing", args->find_timing,
                     "NAJÍT NEJRYCHLEJŠÍ ČASOVÁNÍ: test třikrát na každém kratším časování, dokud jeden neselže; "
                     "vypíše nejkratší, které prošlo, o krok pomalejší s rezervou a hodnotu pro --timing.");
    return [args] {
        return [max = static_cast<int>(args->max), find = args->find_timing](Session& session) {
            return run_self_test(session, max, find);
        };
    };
}

}  // namespace

extern const Subcommand selftest{
    "selftest",
    "TEST ZAPOJENÍ: pošle řetězcem posloupnost bitů (LOAD stále v 0, žádný registr se nezmění) a čte ji z DOUT "
    "posledního modulu na vstupu portu (--input). Vypíše délku řetězce, zda DIN drží break, a údaje převodníku. Skončí kódem "
    "5, najde-li problém: žádná nebo porušená ozvěna, break, který adaptér nedrží, úrovně linek, které adaptéru "
    "neodpovídají, nebo jiný počet modulů než --modules; obrácený vstup problém není. Nefunguje-li nastavení v "
    "platnosti, vypíše na jednom řádku volby, se kterými řetěz funguje (nebo po přepojení fungovat bude).",
    define};

}  // namespace cli::subcommands
