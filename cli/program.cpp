#include "cli/program.h"

#include "chip/lines.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/script.h"
#include "port/device_names.h"
#include "sim/adapter.h"
#include "sim/virtual_chain.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

namespace cli {
namespace {

const char* const description =
    "Řetězec budičů LED MAX7219 na řídicích linkách sériového portu (DTR = CLK, TXD v přerušení = DIN, "
    "RTS = LOAD), z příkazové řádky a ze skriptů.";

const char* const footer =
    "Návratové kódy: 0 hotovo, 1 soubor nelze číst či zapsat, 2 chybné zadání, 3 port NELZE OTEVŘÍT,\n"
    "4 CHYBA PORTU během příkazu, 5 test řetězce našel chybu, 128 + číslo signálu: přerušeno\n"
    "(Ctrl+C, SIGTERM) mezi slovy, linky v klidu.\n"
    "\n"
    "Příklady:\n"
    "  bodosvit-cli ports\n"
    "  bodosvit-cli --port USB0 --modules 4 on\n"
    "  bodosvit-cli --port USB0 --modules 4 write --module 2 0x0A 8\n"
    "  bodosvit-cli --port SIM4 --sim-fast --show digits,registers run prikazy.txt\n"
    "  bodosvit-cli --port USB0 --modules 4 pattern srdce.txt --module 3 --rotate 90\n"
    "  bodosvit-cli --port USB0 --modules 4 selftest\n"
    "  bodosvit-cli --port SIM2 --vcd prubeh.vcd test on";

bool starts(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool ends(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The text between a prefix and a suffix it has, or none.
std::optional<std::string> between(std::string_view text, std::string_view prefix, std::string_view suffix)
{
    if (text.size() < prefix.size() + suffix.size() || !starts(text, prefix) || !ends(text, suffix))
        return std::nullopt;
    return std::string(text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()));
}

// The parts before and after the first `separator`.
std::optional<std::pair<std::string, std::string>> split_at(std::string_view text, std::string_view separator)
{
    const auto at = text.find(separator);
    if (at == std::string_view::npos)
        return std::nullopt;
    return std::pair{std::string(text.substr(0, at)), std::string(text.substr(at + separator.size()))};
}

// CLI11's messages for what went wrong on the command line, said in Czech. Matched by
// plain string compares: a message holds what was typed, of any length.
std::string usage_message(const CLI::ParseError& error, const CLI::App& app)
{
    const std::string what = error.what();
    const bool command_chosen = !app.get_subcommands().empty();
    if (auto extra = between(what, "The following argument was not expected: ", ""))
        return (command_chosen ? "nečekaný argument: " : "neznámý příkaz: ") + *extra;
    if (auto extras = between(what, "The following arguments were not expected: ", ""))
        return (command_chosen ? "nečekané argumenty: " : "neznámý příkaz: ") + *extras;
    if (what == "A subcommand is required")
        return app.remaining().empty()
                   ? "chybí příkaz (" + command_list() + ", run)"
                   : "neznámý příkaz: " + app.remaining().front();
    if (auto choices = between(what, "Exactly 1 option from [", "]"))
        return "zadejte právě jednu z voleb " + *choices;
    if (auto name = between(what, "", " is required"))
        return "chybí " + *name;
    if (auto conversion = between(what, "Could not convert: ", ""))
        if (auto parts = split_at(*conversion, " = "))
            return parts->first + ": nelze převést \"" + parts->second + "\"";
    if (auto refused = between(what, "The value ", ""))
        if (auto parts = split_at(*refused, " is not an allowed value for "))
            return parts->second + ": nepovolená hodnota " + parts->first;
    if (auto name = between(what, "", " was given a disallowed flag override"))
        return *name + ": nebere hodnotu";
    if (auto name = between(what, "Expected exactly 1 argument to ", ", got 0"))
        return *name + ": chybí hodnota";
    if (auto name = between(what, "Expected exactly 1 arguments to ", ", got 0"))
        return *name + ": chybí hodnota";
    if (auto parts = split_at(what, ": 1 required "); parts && ends(what, " missing"))
        return parts->first + ": chybí hodnota";
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        if (auto parts = split_at(what, ": "); parts && !starts(what, "Expected"))
            return parts->first + ": špatný počet hodnot";
        return "špatný počet hodnot: " + what;
    }
    if (dynamic_cast<const CLI::RequiresError*>(&error))
        if (auto parts = split_at(what, " requires "))
            return parts->first + " vyžaduje " + parts->second;
    if (dynamic_cast<const CLI::ExcludesError*>(&error))
        if (auto parts = split_at(what, " excludes "))
            return parts->first + " nelze spolu s " + parts->second;
    return what;  // the validators already speak Czech
}

// The chosen subcommand, for the help hint.
std::string help_hint(const CLI::App& app)
{
    const auto chosen = app.get_subcommands();
    return std::string("nápověda: ") + program_name + (chosen.empty() ? "" : " " + chosen.front()->get_name()) +
           " --help";
}

std::vector<std::string> reversed(std::vector<std::string> words)
{
    std::reverse(words.begin(), words.end());
    return words;
}

// One command a line, as the subcommands take them, until the end or the first line
// that fails.
int run_script(Session& session, const std::string& path)
{
    std::ifstream file;
    std::istream* in = &session.streams().in;
    std::string name = "(stdin)";
    if (path != "-") {
        file.open(path);
        if (!file)
            return session.fail(exit_code::file_error, "SOUBOR NELZE OTEVŘÍT: " + path + ": " + std::strerror(errno));
        in = &file;
        name = path;
    }
    std::string line;
    for (unsigned number = 1;; ++number) {
        if (session.stop_asked())
            return session.stopped();
        // A signal interrupts a read from a terminal or a pipe: the read fails.
        if (!std::getline(*in, line)) {
            if (session.stop_asked())
                return session.stopped();
            if (in->bad())
                return session.fail(exit_code::file_error, "SOUBOR NELZE ČÍST: " + name);
            break;
        }
        session.set_place(name + ":" + std::to_string(number) + ": ");
        auto split = split_line(line);
        if (const auto* error = std::get_if<SplitError>(&split))
            return session.fail(exit_code::usage, error->message);
        auto& words = std::get<std::vector<std::string>>(split);
        if (words.empty())
            continue;
        ScriptLine parsed = parse_script_line(words);
        if (!parsed.error.empty())
            return session.fail(exit_code::usage, parsed.error);
        if (!parsed.help.empty()) {
            session.streams().out << parsed.help;
            continue;
        }
        if (const int code = parsed.action(session); code != exit_code::done)
            return code;
    }
    session.set_place("");
    return exit_code::done;
}

// Virtual-port options on a real port are a mistake worth saying, not ignoring.
std::string misplaced_sim_option(const CLI::App& app)
{
    for (const char* option :
         {"--sim-modules", "--sim-fast", "--sim-unplug-after", "--sim-adapter", "--sim-input", "--vcd", "--show"})
        if (app.count(option) > 0)
            return option;
    return {};
}

}  // namespace

ScriptLine parse_script_line(const std::vector<std::string>& words)
{
    ScriptLine parsed;
    if (words.empty() || !is_command(words.front())) {
        parsed.error = "neznámý příkaz: " + (words.empty() ? std::string() : words.front());
        return parsed;
    }
    CLI::App line_app(description, program_name);
    configure_help(line_app);
    add_commands(line_app, parsed.action);
    line_app.require_subcommand(1, 1);
    try {
        line_app.parse(reversed(words));
    } catch (const CLI::CallForHelp&) {
        parsed.action = nullptr;
        parsed.help = line_app.help();
    } catch (const CLI::ParseError& error) {
        parsed.action = nullptr;
        parsed.error = usage_message(error, line_app);
        if (parsed.error.empty())
            parsed.error = "chybné zadání";
    }
    return parsed;
}

int run_program(const std::vector<std::string>& arguments, Streams streams, StopSource stop)
{
    CLI::App app(description, program_name);
    configure_help(app);
    app.fallthrough();  // the global options may follow the subcommand too

    Settings settings;
    unsigned modules = 0;
    int sim_modules = 0;
    std::uint64_t unplug_after = 0;
    std::string show;
    std::string sim_adapter;
    std::string sim_input;
    std::string script;

    app.add_flag_callback("-V,--version", [] { throw CLI::CallForVersion(); }, "Vypíše verzi a skončí.")
        ->trigger_on_parse();
    app.add_option("-p,--port", settings.port,
                   "Port jako v panelu: COM1–COM9, USB0–USB9, ACM0–ACM9, nebo virtuální řetězec SIM1–SIM9.")
        ->type_name("NAME")
        ->envname("BODOSVIT_PORT")
        ->transform(CLI::Validator(
            [](std::string& name) -> std::string {
                if (port::virtual_modules(name) || port::device_path_for(name)) {
                    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
                        return static_cast<char>(std::toupper(c));
                    });
                    return {};
                }
                return "neznámý port \"" + name + "\" (COM1–COM9, USB0–USB9, ACM0–ACM9, SIM1–SIM9)";
            },
            ""));
    app.add_option("--modules", modules,
                   "POČET IO: kolik modulů řetězec má, 1–" + std::to_string(max_modules) +
                       ". U SIMn je výchozí délka jeho řetězce.")
        ->type_name("N")
        ->envname("BODOSVIT_MODULES")
        ->transform(number_in(1, max_modules));
    app.add_flag("--progress", settings.progress, "Během příkazu vypisuje na chybový výstup odeslaná slova.");

    const std::string sim_group = "VIRTUÁLNÍ PORT (jen SIM1–SIM9)";
    app.add_option("--sim-modules", sim_modules,
                   "Délka virtuálního řetězce, 1–" + std::to_string(sim::VirtualChain::max_modules) +
                       " (jinak SIMn má n modulů).")
        ->type_name("N")
        ->group(sim_group)
        ->transform(number_in(1, sim::VirtualChain::max_modules));
    app.add_flag("--sim-fast", settings.sim_fast,
                 "Virtuální čas: na nic se nečeká, průběh má pulzy stejně dlouhé jako ve skutečném čase.")
        ->group(sim_group);
    app.add_option("--sim-unplug-after", unplug_after,
                   "Virtuální převodník se po N voláních linek odpojí, jako vytažený USB převodník.")
        ->type_name("N")
        ->group(sim_group)
        ->transform(number_in(0, UINT32_MAX));
    std::string adapter_names;
    std::string adapter_list;
    for (const sim::AdapterKind kind : sim::adapter_kinds) {
        adapter_names += (adapter_names.empty() ? "" : "|") + std::string(sim::adapter_name(kind));
        adapter_list += (adapter_list.empty() ? "" : "; ") + std::string(sim::adapter_name(kind)) + ": " +
                        std::string(sim::adapter_label(kind));
    }
    app.add_option("--sim-adapter", sim_adapter,
                   "Jak se virtuální převodník chová. " + adapter_list + ". Výchozí ideal.")
        ->type_name("KIND")
        ->group(sim_group)
        ->check(CLI::Validator(
            [adapter_names](std::string& text) -> std::string {
                return sim::adapter_named(text) ? "" : "čekám " + adapter_names + ", ne \"" + text + "\"";
            },
            ""));
    app.add_option("--sim-input", sim_input,
                   "Na který vstup je zapojen DOUT posledního modulu: cts (výchozí), dsr, dcd, ri, nebo none "
                   "(nikam).")
        ->type_name("INPUT")
        ->group(sim_group)
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return chip::input_named(text) ? "" : "čekám cts, dsr, dcd, ri nebo none, ne \"" + text + "\"";
            },
            ""));
    app.add_option("--vcd", settings.vcd_path,
                   "Uloží průběh linek celého běhu jako VCD (sigrok, PulseView, GTKWave), s DOUT, je-li zapojen "
                   "(--sim-input).")
        ->type_name("FILE")
        ->group(sim_group);
    app.add_option("--show", show,
                   "Na konci vypíše, co moduly zobrazují: matrix (# svítí, . nesvítí), digits (znaky "
                   "sedmisegmentovek), registers (registry šestnáctkově), latches (slova každého LOAD); "
                   "více jich oddělte čárkou: --show matrix,registers.")
        ->type_name("VIEWS")
        ->group(sim_group)
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return parse_views(text) ? "" : "čekám " + std::string(view_names) + ", ne \"" + text + "\"";
            },
            ""));

    Action action;
    add_commands(app, action);
    CLI::App* run = app.add_subcommand("run",
                                       "Provede příkazy ze souboru, nebo ze standardního vstupu (-), jeden na řádek "
                                       "jako podpříkazy výše (např. \"write --module 2 10 8\"); # uvozuje "
                                       "poznámku. Skončí u prvního chybného řádku a vypíše jeho číslo.");
    run->group("PŘÍKAZY");
    run->get_help_ptr()->group("VOLBY");
    run->add_option("FILE", script, "Soubor s příkazy, nebo - pro standardní vstup.")->required()->type_name("");
    run->callback([&action, &script] { action = [&script](Session& s) { return run_script(s, script); }; });
    app.require_subcommand(1, 1);
    app.footer(footer);  // after the subcommands, which would take it over

    try {
        app.parse(reversed(arguments));
    } catch (const CLI::CallForHelp&) {
        streams.out << app.help();
        return exit_code::done;
    } catch (const CLI::CallForAllHelp&) {
        streams.out << app.help("", CLI::AppFormatMode::All);
        return exit_code::done;
    } catch (const CLI::CallForVersion&) {
        streams.out << program_name << " " << BODOSVIT_VERSION << '\n'
                    << "Licence MIT, © 2026 bodosvit developers; bez jakékoli záruky.\n";
        return exit_code::done;
    } catch (const CLI::ParseError& error) {
        streams.err << program_name << ": " << usage_message(error, app) << '\n'
                    << help_hint(app) << '\n';
        return exit_code::usage;
    }

    if (app.count("--modules"))
        settings.modules = modules;
    if (app.count("--sim-modules"))
        settings.sim_modules = sim_modules;
    if (app.count("--sim-unplug-after"))
        settings.sim_unplug_after = unplug_after;
    if (app.count("--show"))
        settings.show = *parse_views(show);
    if (app.count("--sim-adapter"))
        settings.sim_adapter = sim::adapter_named(sim_adapter);
    if (app.count("--sim-input"))
        settings.sim_input = chip::input_named(sim_input);
    if (!settings.port.empty() && !port::virtual_modules(settings.port)) {
        if (const std::string option = misplaced_sim_option(app); !option.empty()) {
            streams.err << program_name << ": " << option << ": jen pro virtuální port SIM1–SIM9, ne "
                        << settings.port << '\n';
            return exit_code::usage;
        }
    }

    Session session(std::move(settings), streams, stop);
    return session.finish(action(session));
}

}  // namespace cli
