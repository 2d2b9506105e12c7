#include "cli/program.h"

#include "chain/arrangement.h"
#include "chip/lines.h"
#include "cli/exit_codes.h"
#include "cli/help_format.h"
#include "cli/registry.h"
#include "cli/hookup_options.h"
#include "cli/remembered_port.h"
#include "cli/usage_errors.h"
#include "cli/validators.h"
#include "port/device_names.h"
#include "settings/store.h"
#include "sim/adapter.h"
#include "sim/virtual_chain.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <variant>

namespace cli {
namespace {

const char* const description =
    "Řetězec budičů LED MAX7219 na řídicích linkách sériového portu (DTR = CLK, TXD v přerušení = DIN, "
    "RTS = LOAD), z příkazové řádky a ze skriptů.";

const char* const footer =
    "Návratové kódy: 0 hotovo, 1 soubor nelze číst či zapsat, 2 chybné zadání,\n"
    "3 port NELZE OTEVŘÍT, 4 CHYBA PORTU během příkazu, 5 test řetězce našel chybu,\n"
    "128 + číslo signálu: přerušeno (Ctrl+C, SIGTERM) mezi slovy, linky v klidu.\n"
    "\n"
    "Příklady:\n"
    "  bodosvit-cli ports\n"
    "  bodosvit-cli --port USB0 --modules 4 on\n"
    "  bodosvit-cli --port USB0 --modules 4 write --module 2 0x0A 8\n"
    "  bodosvit-cli --port SIM4 --show on\n"
    "  bodosvit-cli --port SIM4 on matrix scan\n"
    "  bodosvit-cli --port SIM4 --show matrix-text AHOJ --scroll 0.5\n"
    "  bodosvit-cli --port SIM4 --sim-fast --show=digits,registers run prikazy.txt\n"
    "  bodosvit-cli --port USB0 --modules 4 pattern srdce.txt --module 3 --rotate 90\n"
    "  bodosvit-cli --port USB0 --modules 4 selftest\n"
    "  bodosvit-cli --port USB0 --levels ttl --wiring no-break --input dsr --remember\n"
    "  bodosvit-cli --port SIM2 --vcd prubeh.vcd test on";

// Virtual-port options on a real port are a mistake worth saying, not ignoring.
std::string misplaced_sim_option(const CLI::App& app)
{
    for (const char* option :
         {"--sim-modules", "--sim-fast", "--sim-power-cycle", "--sim-unplug-after", "--sim-adapter", "--sim-input", "--sim-wiring", "--vcd",
          "--show"})
        if (app.count(option) > 0)
            return option;
    return {};
}

// The subcommand chosen last, where the parse stopped, for the help hint.
std::string help_hint(const CLI::App& app)
{
    const auto chosen = app.get_subcommands();
    return std::string("nápověda: ") + program_name + (chosen.empty() ? "" : " " + chosen.back()->get_name()) +
           " --help";
}

// When a parse failed on a second subcommand: how to run several, one a line.
std::string several_hint(const CLI::App& app, const std::vector<std::string>& arguments)
{
    const auto chosen = app.get_subcommands();
    std::string lines;
    int typed = 0;
    for (const std::string& word : arguments)
        if (is_subcommand(word, Place::script)) {
            lines += word + "\\n";
            ++typed;
        }
    if (chosen.empty() || typed < 2)
        return {};
    return "více příkazů s argumenty po řadě, jeden na řádek: printf '" + lines + "' | " + program_name +
           " … run -\n";
}

// The subcommands one after another on one open port, until one fails; none: the port
// opened only to show the chain.
int run_in_order(Session& session, const std::vector<Action>& actions)
{
    if (actions.empty())
        return session.run_chain([](chain::Link&) {});
    for (const Action& action : actions)
        if (const int code = action(session); code != exit_code::done)
            return code;
    return exit_code::done;
}

// CLI11 takes the words last first.
std::vector<std::string> reversed(std::vector<std::string> words)
{
    std::reverse(words.begin(), words.end());
    return words;
}

}  // namespace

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

    app.add_flag_callback("-V,--version", [] { throw CLI::CallForVersion(); }, "Vypíše verzi a skončí.")
        ->trigger_on_parse();
    app.add_option("-p,--port", settings.port,
                   "Port jako v panelu: COM1–COM9, USB0–USB9, ACM0–ACM9, nebo virtuální řetězec SIM1–SIM9.")
        ->type_name("PORT")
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
                   "Kolik modulů řetězec má (POČET IO), 1–" + std::to_string(max_modules) +
                       ". U SIMn je výchozí délka jeho řetězce.")
        ->type_name("POČET")
        ->envname("BODOSVIT_MODULES")
        ->transform(number_in(1, max_modules));
    std::string arrangement;
    app.add_option("--arrangement", arrangement,
                   "USPOŘÁDÁNÍ MODULŮ v jeden displej: KxR (K modulů v řadě, R řad), -serpentine pro řady "
                   "tam a zpět, pak za čárkami roh modulu 1 (top-left, top-right, bottom-left, bottom-right), "
                   "otočení 90, 180, 270 a mirror: 4x1, 4x2-serpentine,bottom-right, 8x1,top-right,180,mirror. "
                   "Jinak řada všech modulů.")
        ->type_name("USPOŘÁDÁNÍ")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                const auto parsed = chain::parse_arrangement(text);
                if (const auto* error = std::get_if<chain::ArrangementError>(&parsed))
                    return error->what;
                return {};
            },
            ""));
    app.add_flag("--progress", settings.progress, "Během příkazu vypisuje na chybový výstup odeslaná slova.");

    HookupOptions hookup;
    add_hookup_options(app, hookup);
    bool remember = false;
    app.add_flag("--remember", remember,
                 "Zapamatuje pro port zadané --wiring, --levels, --invert, --input, --timing a --arrangement "
                 "(v souboru nastavení, který sdílí s panelem) hned, ještě před příkazem; příkaz není nutný. Bez "
                 "--remember platí volby jen pro tento běh a nic se neukládá.")
        ->group("ZAPOJENÍ PORTU (jinak platí zapamatované pro port, pak výchozí)");

    const std::string sim_group = "VIRTUÁLNÍ PORT (jen SIM1–SIM9)";
    app.add_option("--sim-modules", sim_modules,
                   "Délka virtuálního řetězce, 1–" + std::to_string(sim::VirtualChain::max_modules) +
                       " (jinak SIMn má n modulů).")
        ->type_name("POČET")
        ->group(sim_group)
        ->transform(number_in(1, sim::VirtualChain::max_modules));
    app.add_flag("--sim-fast", settings.sim_fast,
                 "Virtuální čas: na nic se nečeká, průběh má pulzy stejně dlouhé jako ve skutečném čase.")
        ->group(sim_group);
    app.add_flag("--sim-power-cycle", settings.sim_power_cycle,
                 "Řetězec začne jako po zapnutí napájení (jinak má, co mu nechal minulý běh).")
        ->group(sim_group);
    app.add_option("--sim-unplug-after", unplug_after,
                   "Virtuální převodník se po POČET voláních linek odpojí, jako vytažený USB převodník.")
        ->type_name("POČET")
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
        ->type_name("DRUH")
        ->group(sim_group)
        ->check(CLI::Validator(
            [adapter_names](std::string& text) -> std::string {
                return sim::adapter_named(text) ? "" : "čekám " + adapter_names + ", ne \"" + text + "\"";
            },
            ""));
    app.add_option("--sim-input", sim_input,
                   "Na který vstup je zapojen DOUT posledního modulu: cts (výchozí), dsr, dcd, ri, nebo none "
                   "(nikam).")
        ->type_name("VSTUP")
        ->group(sim_group)
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return chip::input_named(text) ? "" : "čekám cts, dsr, dcd, ri nebo none, ne \"" + text + "\"";
            },
            ""));
    app.add_option_function<std::string>(
           "--sim-wiring", [&settings](const std::string& text) { settings.sim_wiring = chip::wiring_named(text); },
           "Jak je virtuální řetězec připájen k portu: standard (výchozí) nebo no-break, jako --wiring. Když se "
           "liší od --wiring, řetězec dostane nesmysly, jako by je dostal skutečný.")
        ->type_name("ZAPOJENÍ")
        ->group(sim_group)
        ->check(wiring_names());
    app.add_option("--vcd", settings.vcd_path,
                   "Uloží průběh linek celého běhu jako VCD (sigrok, PulseView, GTKWave), s DOUT, je-li zapojen "
                   "(--sim-input).")
        ->type_name("SOUBOR")
        ->group(sim_group);
    // A flag, not an option: a value only after '=', so the subcommand that follows
    // is never read as a view.
    app.add_flag("--show{" + std::string(fitting_view_name) + "}", show,
                 "Na konci vypíše, co moduly zobrazují; samotné --show podle režimu řetězce (matice bez "
                 "dekódování, číslice s kódem B, jinak registry). Pohled: matrix (# svítí, . nesvítí), digits "
                 "(znaky sedmisegmentovek), registers (registry šestnáctkově), latches (slova každého LOAD); více "
                 "jich oddělte čárkou: --show=matrix,registers.")
        ->option_text("[=POHLED,…]")
        ->group(sim_group)
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return parse_views(text) ? "" : "čekám " + std::string(view_names) + ", ne \"" + text + "\"";
            },
            ""));

    std::vector<Action> actions;
    add_subcommands(app, actions, Place::command_line);
    app.require_subcommand(0, 0);  // several run in order; none only to --show the chain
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
        streams.err << program_name << ": " << usage_message(error, app, arguments) << '\n'
                    << several_hint(app, arguments) << help_hint(app) << '\n';
        return exit_code::usage;
    }
    if (actions.empty() && app.count("--show") == 0 && !remember) {
        streams.err << program_name << ": chybí příkaz (" << subcommand_list(Place::command_line) << ")\n"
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
    // Options given win over what the port remembers, each on its own.
    const settings::PortSettings remembered = remembered_port(settings::default_file(), settings.port);
    settings.hookup = hookup.over(remembered).hookup();
    settings.hookup_remembered = hookup_options_text(hookup.unless_given(remembered).hookup());
    if (app.count("--arrangement"))
        settings.arrangement = std::get<chain::Arrangement>(chain::parse_arrangement(arrangement));
    else
        settings.arrangement = remembered_arrangement(remembered, settings.port, streams.err);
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

    if (remember) {
        if (settings.port.empty()) {
            streams.err << program_name << ": --remember: chybí --port, pro který si nastavení zapamatovat\n";
            return exit_code::usage;
        }
        settings::PortSettings kept = hookup.over(remembered);
        if (app.count("--arrangement"))
            kept.arrangement = chain::arrangement_text(*settings.arrangement);
        if (const auto failed = remember_port(settings::default_file(), settings.port, kept)) {
            streams.err << program_name << ": " << settings.port << ": NASTAVENÍ NELZE ULOŽIT: " << *failed << '\n';
            return exit_code::file_error;
        }
        if (actions.empty() && app.count("--show") == 0)
            return exit_code::done;
    }

    Session session(std::move(settings), streams, stop);
    return session.finish(run_in_order(session, actions));
}

}  // namespace cli
