#include "cli/commands.h"

#include "chain/commands.h"
#include "chip/registers.h"
#include "cli/exit_codes.h"
#include "cli/numbers.h"
#include "cli/session.h"
#include "port/device_names.h"
#include "port/survey.h"

#include <CLI/CLI.hpp>

#include <sstream>
#include <string_view>
#include <memory>

namespace cli {
namespace {

// UTF-8 characters, not bytes: the Czech texts have two-byte letters.
std::size_t width_of(std::string_view text)
{
    std::size_t width = 0;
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
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        if (line > 0 && line + 1 + width_of(word) > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += width_of(word);
        start = end + 1;
    }
    return out;
}

// CLI11's help with its descriptions wrapped to an 80-column terminal.
class WrappingFormatter : public CLI::Formatter {
public:
    static constexpr std::size_t names = 26;
    static constexpr std::size_t total = 80;

    WrappingFormatter() { column_width(names); }

    // A name and its description beside it, or below it when the name is too long.
    static std::string entry(const std::string& name, const std::string& description)
    {
        std::string out = "  " + name;
        const std::size_t used = 2 + width_of(name);
        if (used >= names)
            out += "\n" + std::string(names, ' ');
        else
            out += std::string(names - used, ' ');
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
        const std::string text = app->get_description();
        return text.empty() ? std::string() : wrapped(text, total) + "\n";
    }
};

const char* const commands[] = {"ports", "on", "off", "decode", "matrix", "scan", "test", "clear", "write"};

// One word for every module, as many passes as there are modules: the panel's
// configuration buttons.
Action broadcast(std::uint8_t register_address, std::uint8_t value)
{
    return [register_address, value](Session& session) {
        const auto modules = session.module_count();
        if (!modules)
            return exit_code::usage;
        return session.run_chain([register_address, value, passes = std::uint64_t{*modules}](chain::Link& link) {
            chain::broadcast(link, register_address, value, passes);
        });
    };
}

// POTVRZENÍ DAT as the panel sends it: the register and the value shifted in as if
// typed, then pushed down to the module behind No-Op bytes and latched.
// The one place to change once the chain has a write that leaves the other modules be.
void write_to_module(chain::Link& link, unsigned module, unsigned /*modules*/, std::uint8_t register_address,
                     std::uint8_t value)
{
    chain::shift_then_rest(link, register_address);
    chain::shift_then_rest(link, value);
    chain::place_word(link, 2 * std::uint64_t{module} - 2);
}

// "1 modul", "3 moduly", "9 modulů".
std::string modules_text(int n)
{
    const char* word = n == 1 ? "modul" : (n >= 2 && n <= 4) ? "moduly" : "modulů";
    return std::to_string(n) + " " + word;
}

std::string state_text(const port::PortSurvey& survey)
{
    switch (survey.state) {
    case port::PortState::missing: return "NEEXISTUJE";
    case port::PortState::console: return "KONZOLE: odmítnut";
    case port::PortState::busy: return survey.holder.empty() ? "OBSAZEN" : "OBSAZEN: " + survey.holder;
    case port::PortState::free: return "VOLNÝ";
    case port::PortState::virtual_chain: break;
    }
    return "";
}

int list_ports(Session& session, bool all)
{
    for (const std::string& name : port::port_names()) {
        const port::PortSurvey survey = port::survey_port(name);
        if (survey.state == port::PortState::missing && !all)
            continue;
        std::string device = survey.device;
        std::string state = state_text(survey);
        if (survey.state == port::PortState::virtual_chain) {
            device = "(virtuální)";
            state = "VIRTUÁLNÍ ŘETĚZEC, " + modules_text(*port::virtual_modules(name));
        }
        device.append(width_of(device) < 14 ? 14 - width_of(device) : 0, ' ');
        session.streams().out << survey.name << std::string(6 - survey.name.size(), ' ') << device << ' ' << state
                              << '\n';
    }
    session.streams().out.flush();
    return exit_code::done;
}

CLI::App* command(CLI::App& app, const std::string& name, const std::string& description)
{
    CLI::App* sub = app.add_subcommand(name, description);
    sub->group("PŘÍKAZY");
    sub->get_help_ptr()->group("VOLBY");
    return sub;
}

}  // namespace

void configure_help(CLI::App& app)
{
    const auto formatter = std::make_shared<WrappingFormatter>();
    app.formatter(formatter);
    formatter->label("Usage", "Použití");
    formatter->label("OPTIONS", "VOLBY");
    formatter->label("SUBCOMMAND", "PŘÍKAZ");
    formatter->label("SUBCOMMANDS", "PŘÍKAZY");
    formatter->label("Positionals", "ARGUMENTY");
    formatter->label("REQUIRED", "(povinné)");
    formatter->label("Env", "proměnná");
    formatter->label("Needs", "vyžaduje");
    formatter->label("Excludes", "vylučuje");
    app.option_defaults()->group("VOLBY");
    app.set_help_flag("-h,--help", "Vypíše tuto nápovědu a skončí.");
}

CLI::Validator number_in(std::uint64_t min, std::uint64_t max)
{
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            const auto number = parse_number(text, max);
            if (!number || *number < min)
                return "čekám celé číslo " + std::to_string(min) + "–" + std::to_string(max) +
                       " (desítkově nebo 0x…), ne \"" + text + "\"";
            text = std::to_string(*number);
            return {};
        },
        "");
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
        auto all = std::make_shared<bool>(false);
        CLI::App* ports = command(app, "ports",
                                  "Vypíše porty tohoto počítače, jejich zařízení a stav (NEEXISTUJE, KONZOLE, "
                                  "OBSAZEN, VOLNÝ). Žádné zařízení neotevírá.");
        ports->add_flag("-a,--all", *all, "I porty, jejichž zařízení neexistuje.");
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
                                  "POTVRZENÍ DAT: zapíše hodnotu do jednoho registru jednoho modulu. Čísla "
                                  "desítkově nebo šestnáctkově (0x0C).");
        write->add_option("-M,--module", args->module, "ZÁPIS DO IO Č.: modul 1 (u portu) až POČET IO.")
            ->required()
            ->type_name("M")
            ->transform(number_in(1, max_modules));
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
                const auto modules = session.module_count();
                if (!modules)
                    return exit_code::usage;
                if (w.module > *modules)
                    return session.fail(exit_code::usage, "--module " + std::to_string(w.module) +
                                                              ": ZÁPIS DO IO Č. je za koncem řetězce (POČET IO " +
                                                              std::to_string(*modules) + ")");
                return session.run_chain([w, modules = *modules](chain::Link& link) {
                    write_to_module(link, w.module, modules, static_cast<std::uint8_t>(w.address),
                                    static_cast<std::uint8_t>(w.value));
                });
            };
        });
    }
}

}  // namespace cli
