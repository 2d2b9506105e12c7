/*
 * Builds the program's command line with CLI11. Each subcommand binds its options to fields of a
 * heap object, and its parse callback copies those values into an Action, which it stores through
 * the caller's reference. The Action runs later with a Session, which gives the module count,
 * reports errors and drives the chain through run_chain; the callbacks themselves only assign the
 * Action. configure_help installs a formatter that wraps descriptions to 80 columns, counting
 * UTF-8 characters so the Czech texts line up, and renames CLI11's headings. number_in and the
 * other validators refuse bad input with Czech messages while parsing; chain_reaching checks the
 * things that depend on the chain's length once an Action runs.
 */
#include "cli/commands.h"

#include "chain/code_b_text.h"
#include "chain/commands.h"
#include "chain/module_commands.h"
#include "chain/pattern.h"
#include "chain/pattern_file.h"
#include "chain/self_test.h"
#include "chain/self_test_text.h"
#include "chip/lines.h"
#include "chip/registers.h"
#include "cli/exit_codes.h"
#include "cli/numbers.h"
#include "cli/session.h"
#include "port/device_names.h"
#include "port/survey.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace cli {
namespace {

// UTF-8 characters, not bytes: the Czech texts have two-byte letters.
std::size_t width_of(std::string_view text)
{
    std::size_t width = 0;
    // A UTF-8 continuation byte has the form 10xxxxxx, so only lead bytes and ASCII are counted:
    // "VOLNÝ" is 6 bytes but width 5.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++width;
    return width;
}

// Words of a description, put on lines of at most `width` characters.
std::string wrapped(const std::string& text, std::size_t width)
{
    std::string out;
    std::size_t line = 0;
    std::size_t start = 0;
    // Words are split at single spaces, so two spaces in a row give an empty word. A word wider
    // than `width` is not broken; it stands alone on its own line.
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // Worked case with width 10 and "ab cde fghij": "ab cde" fills 6 columns, and 6 + 1 + 5 =
        // 12 > 10, so "fghij" starts a new line.
        if (line > 0 && line + 1 + width_of(word) > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += width_of(word);
        // After the last word, end is text.size(), so start moves past the end and the loop stops
        // without adding a trailing space.
        start = end + 1;
    }
    return out;
}

// CLI11's help with its descriptions wrapped to an 80-column terminal.
class WrappingFormatter : public CLI::Formatter {
public:
    // The description column: names and their two-space indent take the first 26 columns, which
    // leaves 54 for the wrapped description.
    static constexpr std::size_t names = 26;
    static constexpr std::size_t total = 80;

    // Tells CLI11's own layout the same column width that entry() pads to.
    WrappingFormatter() { column_width(names); }

    // A name and its description beside it, or below it when the name is too long.
    static std::string entry(const std::string& name, const std::string& description)
    {
        std::string out = "  " + name;
        const std::size_t used = 2 + width_of(name);
        // A name that reaches column 26 would run into the description, so the description starts
        // on the next line, indented to the column.
        if (used >= names)
            out += "\n" + std::string(names, ' ');
        else
            out += std::string(names - used, ' ');
        // wrapped() only inserts bare newlines, so each one gets 26 spaces after it to keep
        // continuation lines under the description column.
        for (const char c : wrapped(description, total - names)) {
            out += c;
            if (c == '\n')
                out += std::string(names, ' ');
        }
        return out + "\n";
    }

    std::string make_option(const CLI::Option* option, bool is_positional) const override
    {
        return entry(make_option_name(option, is_positional) + make_option_opts(option), option->get_description());
    }
    std::string make_subcommand(const CLI::App* sub) const override
    {
        return entry(sub->get_name(), sub->get_description());
    }
    std::string make_description(const CLI::App* app) const override
    {
        // An app without a description prints nothing here, not an empty line.
        const std::string text = app->get_description();
        return text.empty() ? std::string() : wrapped(text, total) + "\n";
    }
};

// The same thirteen names that add_commands registers, in the same order. command_list and
// is_command read only this list, so a new subcommand must be added here as well.
const char* const commands[] = {"ports", "on",    "off",     "decode", "matrix",    "scan",    "test",
                                "clear", "write", "pattern", "text",   "intensity", "selftest"};

// One word for every module, as many passes as there are modules: the panel's
// configuration buttons.
Action broadcast(std::uint8_t register_address, std::uint8_t value)
{
    return [register_address, value](Session& session) {
        const auto modules = session.module_count();
        // With no module count known, the action ends with the usage code; the number of passes
        // has to equal the number of modules.
        if (!modules)
            return exit_code::usage;
        return session.run_chain([register_address, value, passes = std::uint64_t{*modules}](chain::Link& link) {
            chain::broadcast(link, register_address, value, passes);
        });
    };
}

// The chain's length when `module` is in it; none, with the usage error said, when it
// is not or the length is not known.
std::optional<unsigned> chain_reaching(Session& session, unsigned module)
{
    const auto modules = session.module_count();
    if (!modules)
        return std::nullopt;
    // Checked before the chain is driven, so a module past the chain's end sends nothing to the
    // port.
    if (!chain::in_chain(module, *modules)) {
        session.fail(exit_code::usage, "--module " + std::to_string(module) +
                                           ": ZÁPIS DO IO Č. je za koncem řetězce (POČET IO " +
                                           std::to_string(*modules) + ")");
        return std::nullopt;
    }
    return modules;
}

// The words into module `module` alone (0: every module), No-Ops for the others.
int write_words(Session& session, unsigned module, std::vector<chain::Word> words)
{
    // Module 0 means that -M was not given. Only that case skips chain_reaching, since it needs no
    // range check.
    const auto modules = module == 0 ? session.module_count() : chain_reaching(session, module);
    if (!modules)
        return exit_code::usage;
    // The words are moved into the closure, so the Action owns them until run_chain calls it.
    return session.run_chain([module, modules = std::uint64_t{*modules}, words = std::move(words)](chain::Link& link) {
        if (module == 0)
            chain::write_all(link, modules, words);
        else
            chain::write_module(link, module, modules, words);
    });
}

CLI::Option* add_module_option(CLI::App* sub, unsigned& module, const std::string& description)
{
    // number_in(1, …) refuses 0, so a module variable that stays 0 reliably means the option was
    // absent.
    return sub->add_option("-M,--module", module, description)->type_name("M")->transform(number_in(1, max_modules));
}

// A validator that accepts the words listed, as typed.
CLI::Validator one_of(std::vector<std::string> words, std::string said)
{
    return CLI::Validator(
        [words = std::move(words), said = std::move(said)](std::string& text) -> std::string {
            // The comparison is exact and case-sensitive. An empty string tells CLI11 that the
            // value is accepted.
            if (std::find(words.begin(), words.end(), text) != words.end())
                return {};
            // The empty description passed with each validator here adds nothing to the help text.
            return "čekám " + said + ", ne \"" + text + "\"";
        },
        "");
}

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

int run_self_test(Session& session, chip::Input input, int max_modules)
{
    chain::SelfTestSettings settings;
    settings.input = input;
    // When --modules was not given, this is 0.
    settings.expected_modules = static_cast<int>(session.settings().modules.value_or(0));
    // A chain as long as --modules says is looked for, unless --max says otherwise.
    settings.max_modules = max_modules > 0 ? max_modules : std::max(settings.max_modules, settings.expected_modules);
    chain::SelfTestReport report;
    // The report is captured by reference, so it holds whatever the test found even when the run
    // fails or is stopped part way.
    const int code = session.run_chain([&settings, &report](chain::Link& link) {
        chain::self_test(link, settings, report);
    });
    chain::Outcome outcome = chain::Outcome::done;
    // A port failure or a signal still leaves a partial report worth printing, so the code is
    // mapped to an Outcome and the text below is printed before that code is returned.
    if (code == exit_code::port_failed)
        outcome = chain::Outcome::port_failed;
    else if (code >= exit_code::signalled)
        outcome = chain::Outcome::stopped;
    else if (code != exit_code::done)
        return code;  // the port never opened: the test sent nothing to report on
    session.streams().out << chain::self_test_text(report, outcome);
    session.streams().out.flush();
    // Findings are judged only after a complete run; an interrupted run returns its own code
    // rather than selftest_fault.
    if (code != exit_code::done)
        return code;
    // Only findings of problem severity turn into exit code 5; notes are printed but leave the
    // exit code at done.
    if (const auto problem = first_problem(chain::self_test_findings(report, outcome)))
        return session.fail(exit_code::selftest_fault, "TEST ZAPOJENÍ našel problém: " + *problem);
    return exit_code::done;
}

std::string state_text(const port::PortSurvey& survey)
{
    switch (survey.state) {
    case port::PortState::missing: return "NEEXISTUJE";
    case port::PortState::console: return "KONZOLE: odmítnut";
    case port::PortState::busy: return survey.holder.empty() ? "OBSAZEN" : "OBSAZEN: " + survey.holder;
    case port::PortState::free: return "VOLNÝ";
    // Returns an empty text, because list_ports writes its own device and state for a virtual
    // chain.
    case port::PortState::virtual_chain: break;
    }
    return "";
}

int list_ports(Session& session, bool all)
{
    for (const std::string& name : port::port_names()) {
        const port::PortSurvey survey = port::survey_port(name);
        // Ports whose device does not exist are listed only with --all.
        if (survey.state == port::PortState::missing && !all)
            continue;
        std::string device = survey.device;
        std::string state = state_text(survey);
        if (survey.state == port::PortState::virtual_chain) {
            device = "(virtuální)";
            state = "VIRTUÁLNÍ ŘETĚZEC, " + chain::modules_text(*port::virtual_modules(name));
        }
        // Pads the device to 14 display columns measured by width_of, so Czech letters do not
        // shift the state column. A longer device gets no padding, only the single space that
        // follows.
        device.append(width_of(device) < 14 ? 14 - width_of(device) : 0, ' ');
        session.streams().out << survey.name << std::string(6 - survey.name.size(), ' ') << device << ' ' << state
                              << '\n';
    }
    session.streams().out.flush();
    return exit_code::done;
}

CLI::App* command(CLI::App& app, const std::string& name, const std::string& description)
{
    // Puts each subcommand and its help flag under Czech headings in the help listing.
    CLI::App* sub = app.add_subcommand(name, description);
    sub->group("PŘÍKAZY");
    sub->get_help_ptr()->group("VOLBY");
    return sub;
}

}  // namespace

void configure_help(CLI::App& app)
{
    // Shared ownership lets the app keep the formatter after this function returns.
    const auto formatter = std::make_shared<WrappingFormatter>();
    app.formatter(formatter);
    // Each label replaces one of CLI11's English heading words with its Czech form.
    formatter->label("Usage", "Použití");
    formatter->label("OPTIONS", "VOLBY");
    formatter->label("SUBCOMMAND", "PŘÍKAZ");
    formatter->label("SUBCOMMANDS", "PŘÍKAZY");
    formatter->label("Positionals", "ARGUMENTY");
    formatter->label("REQUIRED", "(povinné)");
    formatter->label("Env", "proměnná");
    formatter->label("Needs", "vyžaduje");
    formatter->label("Excludes", "vylučuje");
    // Only options added after this line take the default group, so configure_help must run before
    // add_commands.
    app.option_defaults()->group("VOLBY");
    app.set_help_flag("-h,--help", "Vypíše tuto nápovědu a skončí.");
}

CLI::Validator number_in(std::uint64_t min, std::uint64_t max)
{
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            // A failed parse and a number below min are both refused, with the accepted range in
            // the message.
            const auto number = parse_number(text, max);
            if (!number || *number < min)
                return "čekám celé číslo " + std::to_string(min) + "–" + std::to_string(max) +
                       " (desítkově nebo 0x…), ne \"" + text + "\"";
            // The text is rewritten in decimal before CLI11 converts it, so a hex entry such as
            // 0x0C reaches the option as 12.
            text = std::to_string(*number);
            return {};
        },
        "");
}

std::string command_list()
{
    std::string list;
    for (const char* name : commands)
        list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

bool is_command(const std::string& word)
{
    for (const char* name : commands)
        if (word == name)
            return true;
    return false;
}

void add_commands(CLI::App& app, Action& action)
{
    {
        // CLI11 writes parsed values into the bound variables after this function returns. The
        // shared_ptr captured by the callback keeps them alive until then, while `action` must
        // outlive the parse because it is captured by reference.
        auto all = std::make_shared<bool>(false);
        CLI::App* ports = command(app, "ports",
                                  "Vypíše porty tohoto počítače, jejich zařízení a stav (NEEXISTUJE, KONZOLE, "
                                  "OBSAZEN, VOLNÝ). Žádné zařízení neotevírá.");
        ports->add_flag("-a,--all", *all, "I porty, jejichž zařízení neexistuje.");
        // The flag's value is copied into the Action at callback time, so the Action no longer
        // depends on the parser.
        ports->callback([&action, all] { action = [all = *all](Session& s) { return list_ports(s, all); }; });
    }

    struct Broadcast {
        const char* name;
        const char* description;
        std::uint8_t address;
        std::uint8_t value;
    };
    const Broadcast broadcasts[] = {
        {"on", "DISPLEJ ZAP: Shutdown 1 do všech modulů.", chip::reg::shutdown, 1},
        {"off", "DISPLEJ VYP: Shutdown 0 do všech modulů (registry zůstanou).", chip::reg::shutdown, 0},
        {"decode", "DISP.ZNAK: Decode Mode 0xFF (kód B na všech číslicích) do všech modulů.",
         chip::reg::decode_mode, 0xFF},
        {"matrix", "DISP.MATICE: Decode Mode 0 (bez dekódování, matice) do všech modulů.", chip::reg::decode_mode,
         0},
        {"scan", "POČET SLOUPCŮ: Scan Limit 7 (všech osm číslic či sloupců) do všech modulů.",
         chip::reg::scan_limit, 7},
    };
    for (const Broadcast& b : broadcasts) {
        CLI::App* sub = command(app, b.name, b.description);
        // The Broadcast entry is captured by value, because the broadcasts array ends with this
        // function.
        sub->callback([&action, b] { action = broadcast(b.address, b.value); });
    }

    {
        auto state = std::make_shared<std::string>();
        CLI::App* test = command(app, "test", "TEST DISPLEJE: Display Test 1 (on) nebo 0 (off) do všech modulů.");
        test->add_option("on|off", *state, "on: všechny LED svítí naplno; off: zpět k registrům.")
            ->required()
            ->type_name("")
            ->check(CLI::Validator(
                [](std::string& text) -> std::string {
                    // Only the exact lowercase words are accepted, and the callback relies on this
                    // when it maps anything other than "on" to 0.
                    return text == "on" || text == "off" ? "" : "čekám on nebo off, ne \"" + text + "\"";
                },
                ""));
        test->callback([&action, state] { action = broadcast(chip::reg::display_test, *state == "on" ? 1 : 0); });
    }

    command(app, "clear", "VYPNOUT LED: registry číslic 0–7 všech modulů na 0.")->callback([&action] {
        action = [](Session& session) {
            const auto modules = session.module_count();
            if (!modules)
                return exit_code::usage;
            // As in broadcast(), the number of passes is the module count, and an unknown count
            // ends with the usage code.
            return session.run_chain([passes = std::uint64_t{*modules}](chain::Link& link) {
                chain::clear_digits(link, passes);
            });
        };
    });

    {
        struct Write {
            unsigned module = 0;
            unsigned address = 0;
            unsigned value = 0;
        };
        auto args = std::make_shared<Write>();
        CLI::App* write = command(app, "write",
                                  "POTVRZENÍ DAT: zapíše hodnotu do jednoho registru jednoho modulu; ostatní "
                                  "moduly dostanou No-Op a nezmění se. Čísla desítkově nebo šestnáctkově (0x0C).");
        // Required here, so write never takes the module-0 path that writes to every module.
        add_module_option(write, args->module, "ZÁPIS DO IO Č.: modul 1 (u portu) až POČET IO.")->required();
        write->add_option("REG", args->address,
                          "Registr 0–15: 1–8 číslice 0–7, 9 dekódování, 10 jas, 11 počet číslic, 12 provoz, "
                          "15 test displeje.")
            ->required()
            ->type_name("")
            ->transform(number_in(0, 15));
        write->add_option("VALUE", args->value, "Hodnota 0–255.")
            ->required()
            ->type_name("")
            ->transform(number_in(0, 255));
        write->callback([&action, args] {
            action = [w = *args](Session& session) {
                // After range-checking, the address fits 0–15 and the value 0–255, so both casts
                // to uint8_t keep their numbers.
                return write_words(session, w.module,
                                   {{static_cast<std::uint8_t>(w.address), static_cast<std::uint8_t>(w.value)}});
            };
        });
    }

    {
        struct PatternArgs {
            std::string file;
            unsigned module = 0;
            bool all = false;
            std::string degrees = "0";
            bool mirror = false;
        };
        auto args = std::make_shared<PatternArgs>();
        CLI::App* pattern = command(
            app, "pattern",
            "ODESLAT OBRAZEC: obrazec 8 × 8 ze souboru do registrů číslic 1–8 jednoho modulu (ostatní se "
            "nezmění), nebo všech. Soubor: 8 řádků po 8 znacích, # svítí, . nesvítí, horní řádek první.");
        pattern->add_option("FILE", args->file, "Soubor s obrazcem (jako OBRAZEC → ULOŽIT OBRAZEC).")
            ->required()
            ->type_name("");
        CLI::Option* module = add_module_option(pattern, args->module, "Do modulu M (ZÁPIS DO IO Č.).");
        CLI::Option* all = pattern->add_flag("-a,--all", args->all, "Do všech modulů (POČET IO).");
        // excludes stops -M and --all from being given together; the callback catches the case
        // where neither was given.
        module->excludes(all);
        pattern->add_option("--rotate", args->degrees,
                            "NATOČENÍ MODULŮ: obrazec se otočí o 90, 180 nebo 270° po směru hodinových ručiček "
                            "(po zrcadlení, je-li i --mirror).")
            ->type_name("DEG")
            ->check(one_of({"0", "90", "180", "270"}, "90, 180 nebo 270"));
        pattern->add_flag("--mirror", args->mirror, "NATOČENÍ MODULŮ: obrazec se zrcadlí zleva doprava.");
        pattern->callback([&action, args] {
            // A module of 0 here can only mean that -M is absent, because add_module_option
            // refuses 0.
            if (args->module == 0 && !args->all)
                throw CLI::RequiredError("--module M nebo --all");
            action = [a = *args](Session& session) {
                // The target first: a usage error before any file is read.
                if (a.module != 0 && !chain_reaching(session, a.module))
                    return exit_code::usage;
                const chain::PatternRead read = chain::load_pattern_file(a.file);
                if (!read.pattern)
                    return session.fail(exit_code::file_error,
                                        "OBRAZEC " + a.file + ": " + chain::describe(read.error));
                // The pattern is oriented before it is split into the digit-register words.
                const auto orientation = chain::Orientation::of_degrees(std::stoi(a.degrees), a.mirror);
                return write_words(session, a.module,
                                   chain::pattern_words(chain::oriented(*read.pattern, *orientation)));
            };
        });
    }

    {
        struct TextArgs {
            std::string text;
            unsigned module = 0;
            bool keep_decoding = false;
        };
        auto args = std::make_shared<TextArgs>();
        CLI::App* text = command(app, "text",
                                 "TEXT NA SEDMISEGMENTOVÝ MODUL: nejvýš 8 znaků písmem Code B (0–9, -, E, H, L, P, "
                                 "mezera; tečka rozsvítí desetinnou tečku znaku před ní) na jeden modul, první znak "
                                 "na levé číslici. Ostatní moduly se nezmění.");
        text->add_option("STRING", args->text,
                         "Text; s mezerami v uvozovkách. Začíná-li - a není to číslo, dejte ho na konec za -- "
                         "(text -M 1 -- -E).")
            ->required()
            ->type_name("")
            ->check(CLI::Validator(
                [](std::string& typed) -> std::string { return chain::describe_refusal(chain::code_b_text(typed)); },
                ""));
        add_module_option(text, args->module, "Do modulu M (ZÁPIS DO IO Č.).")->required();
        // The flag sets keep_decoding, which is why text_words receives its negation: the decode
        // word is requested only when --no-decode is absent.
        text->add_flag("--no-decode", args->keep_decoding,
                       "Nezapne dekódování Code B (Decode Mode zůstane, jak je); jinak se zapne na všech číslicích.");
        text->callback([&action, args] {
            action = [a = *args](Session& session) {
                return write_words(session, a.module, chain::text_words(chain::code_b_text(a.text), !a.keep_decoding));
            };
        });
    }

    {
        struct IntensityArgs {
            unsigned level = 0;
            unsigned module = 0;
        };
        auto args = std::make_shared<IntensityArgs>();
        CLI::App* intensity =
            command(app, "intensity", "JAS: registr Intensity (0x0A), 0 nejtmavší až 15, všem modulům nebo jednomu.");
        intensity->add_option("LEVEL", args->level, "Jas 0–15.")
            ->required()
            ->type_name("")
            ->transform(number_in(0, 15));
        // Not required: when -M is left at 0, write_words sends the intensity word to every
        // module.
        add_module_option(intensity, args->module, "Jen modulu M (ostatní se nezmění); jinak všem.");
        intensity->callback([&action, args] {
            action = [a = *args](Session& session) {
                return write_words(session, a.module, {chain::intensity_word(a.level)});
            };
        });
    }

    {
        struct SelfTestArgs {
            std::string input = "cts";
            unsigned max = 0;
        };
        auto args = std::make_shared<SelfTestArgs>();
        CLI::App* selftest = command(
            app, "selftest",
            "TEST ZAPOJENÍ: pošle řetězcem posloupnost bitů (LOAD stále v 0, žádný registr se nezmění) a čte ji "
            "z DOUT posledního modulu na vstupu portu. Vypíše délku řetězce, zda DIN drží break, a údaje "
            "převodníku. Skončí kódem 5, najde-li problém: žádná nebo porušená ozvěna, break, který adaptér "
            "nedrží, nebo jiný počet modulů než --modules; obrácený vstup problém není.");
        selftest->add_option("--input", args->input,
                             "Vstup, na který je zapojen DOUT posledního modulu: cts (výchozí), dsr, dcd nebo ri.")
            ->type_name("INPUT")
            ->check(CLI::Validator(
                [](std::string& typed) -> std::string {
                    const auto input = chip::input_named(typed);
                    // "none" parses but is refused, because the self test must read its echo on
                    // some wired input.
                    return input && input != chip::Input::none ? ""
                                                               : "čekám cts, dsr, dcd nebo ri, ne \"" + typed + "\"";
                },
                ""));
        selftest->add_option("--max", args->max,
                             "Nejdelší hledaný řetězec, 1–" + std::to_string(chain::max_test_modules) +
                                 " modulů; výchozí 64, nebo --modules, je-li větší.")
            ->type_name("N")
            ->transform(number_in(1, static_cast<std::uint64_t>(chain::max_test_modules)));
        selftest->callback([&action, args] {
            // The validator has already accepted this text, or the default "cts" is in place, so
            // input_named returns a value here.
            action = [input = *chip::input_named(args->input), max = static_cast<int>(args->max)](Session& session) {
                return run_self_test(session, input, max);
            };
        });
    }
}

}  // namespace cli
