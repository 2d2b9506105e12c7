#include "cli/hookup_options.h"

#include "cli/validators.h"

#include <CLI/CLI.hpp>

#include <cctype>

namespace cli {

settings::PortSettings HookupOptions::over(settings::PortSettings port) const
{
    if (wiring)
        port.wiring = *wiring;
    if (preset)
        port.levels.preset = *preset;
    if (inversion) {
        port.levels.invert_din = inversion->invert_din;
        port.levels.invert_input = inversion->invert_input;
    }
    if (input)
        port.dout = *input;
    if (timing)
        chip::read_timing(*timing, port.timing);  // checked as it was parsed
    return port;
}

settings::PortSettings HookupOptions::unless_given(settings::PortSettings port) const
{
    const settings::PortSettings defaults;
    if (wiring)
        port.wiring = defaults.wiring;
    if (preset)
        port.levels.preset = defaults.levels.preset;
    if (inversion) {
        port.levels.invert_din = defaults.levels.invert_din;
        port.levels.invert_input = defaults.levels.invert_input;
    }
    if (input)
        port.dout = defaults.dout;
    if (timing)
        port.timing = defaults.timing;
    return port;
}

CLI::Validator wiring_names()
{
    return one_of({std::string(chip::wiring_name(chip::WiringKind::standard)),
                   std::string(chip::wiring_name(chip::WiringKind::no_break))},
                  "standard nebo no-break");
}

void add_hookup_options(CLI::App& app, HookupOptions& options)
{
    const std::string group = "ZAPOJENÍ PORTU (jinak platí zapamatované pro port, pak výchozí)";
    app.add_option_function<std::string>(
           "--wiring", [&options](const std::string& text) { options.wiring = chip::wiring_named(text); },
           "Jak jsou linky portu zapojeny: standard (DTR = CLK, TXD v přerušení = DIN, RTS = LOAD; výchozí), "
           "nebo no-break pro převodníky, které break nedrží (DTR = CLK, RTS = DIN, TXD = LOAD: jeden znak 0x00 "
           "rychlostí portu je jeden pulz LOAD).")
        ->type_name("ZAPOJENÍ")
        ->group(group)
        ->check(wiring_names());
    app.add_option_function<std::string>(
           "--levels", [&options](const std::string& text) { options.preset = chip::preset_named(text); },
           "Úrovně linek: rs232 (nastavená linka je u čipu vysoko: port na základní desce; výchozí), nebo ttl "
           "(USB-UART modul FT232R, CP2102, CH340: nastavená linka je u čipu nízko).")
        ->type_name("ÚROVNĚ")
        ->group(group)
        ->check(one_of({"rs232", "ttl"}, "rs232 nebo ttl"));
    app.add_option_function<std::string>(
           "--invert",
           [&options](const std::string& text) {
               chip::Levels levels;
               chip::read_inversion(text, levels);  // checked below
               options.inversion = levels;
           },
           "Navíc obrátí DIN, vstup nebo obojí, pro zvláštní převodník úrovní: din, input, din,input; none "
           "žádné obrácení.")
        ->type_name("CO")
        ->group(group)
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                chip::Levels levels;
                return chip::read_inversion(text, levels) ? ""
                                                          : "čekám din, input, din,input nebo none, ne \"" + text + "\"";
            },
            ""));
    app.add_option_function<std::string>(
           "--input", [&options](const std::string& text) { options.input = chip::input_named(text); },
           "Na který vstup je zapojen DOUT posledního modulu (čte ho i selftest): cts (výchozí), dsr, dcd nebo ri. "
           "Převodníky CDC-ACM hlásí CTS stále nastavený: DOUT patří na dsr, dcd nebo ri.")
        ->type_name("VSTUP")
        ->group(group)
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                const auto input = chip::input_named(text);
                return input && input != chip::Input::none ? ""
                                                           : "čekám cts, dsr, dcd nebo ri, ne \"" + text + "\"";
            },
            ""));
    app.add_option_function<std::string>(
           "--timing", [&options](const std::string& text) { options.timing = text; },
           "Délka pulzů CLK a LOAD a mezery po bajtu v mikrosekundách: original (1000,10000; výchozí), fastest "
           "(nečeká se, tempo dávají jen volání linek), nebo PULZ[,MEZERA], každé 0–" +
               std::to_string(chip::longest_timing_us) + "; samotný PULZ nechá mezeru, jaká platí.")
        ->type_name("ČASOVÁNÍ")
        ->group(group)
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                chip::PulseTiming timing;
                return chip::read_timing(text, timing)
                           ? ""
                           : "čekám original, fastest nebo PULZ[,MEZERA] v mikrosekundách 0–" +
                                 std::to_string(chip::longest_timing_us) + ", ne \"" + text + "\"";
            },
            ""));
}

std::string hookup_options_text(const chip::Hookup& hookup)
{
    const chip::Hookup defaults;
    std::string text;
    const auto add = [&text](std::string_view option, std::string_view value) {
        text.append(text.empty() ? "" : " ").append(option).append(" ").append(value);
    };
    if (chip::kind_of(hookup.wiring) != chip::kind_of(defaults.wiring))
        add("--wiring", chip::wiring_name(chip::kind_of(hookup.wiring)));
    if (hookup.levels.preset != defaults.levels.preset)
        add("--levels", chip::preset_name(hookup.levels.preset));
    if (hookup.levels.invert_din || hookup.levels.invert_input)
        add("--invert", chip::inversion_text(hookup.levels));
    if (hookup.wiring.dout != defaults.wiring.dout) {
        std::string input(chip::input_name(hookup.wiring.dout));
        for (char& c : input)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        add("--input", input);
    }
    if (hookup.timing != defaults.timing)
        add("--timing", chip::timing_text(hookup.timing));
    return text;
}

}  // namespace cli
