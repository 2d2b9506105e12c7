#include "chain/self_test_text.h"

#include "chain/commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace chain {
namespace {

std::string decimal(double value, int decimals)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}

// To about three significant digits with a decimal comma, never in the process's
// locale (Qt sets it from the environment). Below a tenth of a millisecond, in µs: a
// motherboard port's line call takes microseconds.
std::string ms(double value)
{
    if (value < 0.1) {
        const double us = value * 1000;
        return decimal(us, us < 10 ? 1 : 0) + " µs";
    }
    return decimal(value, value < 10 ? 2 : value < 100 ? 1 : 0) + " ms";
}

std::string ms_range(double from, double to)
{
    const std::string low = ms(from);
    const std::string high = ms(to);
    const std::size_t unit = low.rfind(' ');
    if (low.substr(unit) == high.substr(high.rfind(' ')))
        return low.substr(0, unit) + "–" + high;
    return low + " až " + high;
}

std::string number(std::uint64_t value) { return std::to_string(value); }

std::string input_of(const SelfTestReport& report) { return std::string(chip::input_name(report.settings.input)); }

std::string longer_chain(const SelfTestReport& report)
{
    return "Je-li řetěz delší než " + modules_text(report.settings.max_modules) + ", zvyšte největší délku.";
}

double word_nominal_ms() { return 2 * (8 * clock_high_ms + byte_gap_ms) + load_ms; }

constexpr const char* better_adapter =
    "Zapojte řetěz BEZ BREAKU (DIN na RTS, CS/LOAD na TXD), nebo použijte sériový port na základní desce či USB "
    "adaptér, který break drží, dokud ho program nezruší.";

// The settings in the panel's words: "úrovně TTL, zapojení bez breaku, DOUT na DSR".
std::string hookup_words(const chip::Hookup& hookup)
{
    std::string text = hookup.levels.preset == chip::LevelPreset::ttl ? "úrovně TTL" : "úrovně RS-232";
    if (hookup.levels.invert_din)
        text += ", obrácený DIN";
    if (hookup.levels.invert_input)
        text += ", obrácený vstup";
    text += chip::kind_of(hookup.wiring) == chip::WiringKind::no_break ? ", zapojení bez breaku" : ", standardní zapojení";
    return text + ", DOUT na " + std::string(chip::input_name(hookup.wiring.dout));
}

// What the settings in force got wrong and what works instead, or what to move.
void settings_findings(const SelfTestReport& report, std::vector<Finding>& out)
{
    const chip::Hookup& tried = report.hookup;
    const std::string input = input_of(report);
    if (report.echo == Echo::found && report.clk_inverted != tried.levels.din_inverted())
        out.push_back({Severity::problem,
                       report.clk_inverted
                           ? "Adaptér má úrovně TTL (modul vidí CLK obráceně), nastavení počítá s RS-232: každý "
                             "datový bit dorazí obrácený."
                           : "Adaptér má úrovně RS-232, nastavení počítá s TTL: každý datový bit dorazí obrácený.",
                       std::string("Nastavte ÚROVNĚ LINEK na ") + (report.clk_inverted ? "TTL." : "RS-232.")});
    else if (report.echo == Echo::found && report.clk_inverted)
        out.push_back({Severity::ok, "Adaptér má úrovně TTL a nastavení s nimi počítá.", ""});
    if (report.echo_elsewhere != chip::Input::none)
        out.push_back({Severity::problem,
                       "Posloupnost se vrátila na vstupu " + std::string(chip::input_name(report.echo_elsewhere)) +
                           ", ne na " + input + ".",
                       "Nastavte vstup " + std::string(chip::input_name(report.echo_elsewhere)) + "."});
    if (report.input_always_set && tried.wiring.dout == chip::Input::cts)
        out.push_back({Severity::problem, "Vstup CTS hlásí stále 1, ať se pošle cokoli.",
                       "Zařízení CDC-ACM (USB adaptéry bez vlastního ovladače) hlásí CTS vždy nastavený: přepojte DOUT "
                       "posledního modulu na DSR, DCD nebo RI a nastavte ten vstup."});
    if (report.tried_no_break)
        out.push_back({Severity::note,
                       report.works_with && chip::kind_of(report.works_with->wiring) == chip::WiringKind::no_break
                           ? "S DIN na TXD se nic nevrátilo; s DIN na RTS (zapojení bez breaku) ano."
                           : "S DIN na TXD se nic nevrátilo a s DIN na RTS (zapojení bez breaku) také ne.",
                       report.din == DinBreak::refused && !report.works_with
                           ? "Při zkoušce RTS mohl řetěz zapojený standardně (RTS = CS/LOAD) zapsat, co do něj vsunul "
                             "klidový TXD: svítí-li všechny LED, po přepojení je vypněte (TEST DISPLEJE VYP)."
                           : ""});
    if (report.works_with)
        out.push_back({Severity::problem, "Nastavení v platnosti řetěz neřídí. Ověřeno funguje: " +
                                              hookup_words(*report.works_with) + ".",
                       "Nastavte to tak (NASTAVENÍ ADAPTÉRU, v příkazové řádce volby " + recommended_options(report) +
                           ")."});
    else if (report.after_rewiring) {
        std::string move;
        if (chip::kind_of(report.after_rewiring->wiring) != chip::kind_of(tried.wiring))
            move += "vodič DIN modulu z TXD na RTS a CS/LOAD z RTS na TXD (CLK zůstává na DTR)";
        if (report.after_rewiring->wiring.dout != tried.wiring.dout)
            move += std::string(move.empty() ? "" : ", ") + "DOUT posledního modulu z " + input + " na " +
                    std::string(chip::input_name(report.after_rewiring->wiring.dout));
        out.push_back({Severity::problem, "Takto zapojený řetěz řídit nelze.",
                       "Přepojte " + move + " a nastavte " + hookup_words(*report.after_rewiring) +
                           " (v příkazové řádce " + recommended_options(report) + "), pak test spusťte znovu."});
    }
}

void echo_findings(const SelfTestReport& report, std::vector<Finding>& out)
{
    const std::string input = input_of(report);
    switch (report.echo) {
    case Echo::not_run:
        out.push_back({Severity::problem, "Port není otevřen: test nic nevyslal.",
                       "Otevřete port tlačítkem OTEVŘÍT COM a spusťte test znovu."});
        return;
    case Echo::no_data: return;  // the refused break says it all
    case Echo::found: {
        out.push_back({Severity::ok,
                       "Posloupnost se vrátila na vstupu " + input + ": řetěz má " + modules_text(report.modules) + ".",
                       ""});
        if (report.inverted)
            out.push_back({Severity::note, "Vstup " + input + " čte obráceně: posloupnost se vrátila převrácená.",
                           "V cestě je invertující převodník úrovní, nebo adaptér se vstupy aktivními v nule. "
                           "Řízení modulů to neovlivní, test s tím počítá."});
        const int expected = report.settings.expected_modules;
        if (expected <= 0) {
            out.push_back({Severity::note, "POČET IO není vyplněn.",
                           "Zapište do POČET IO nalezený počet: " + number(static_cast<std::uint64_t>(report.modules)) + "."});
        } else if (report.count_matches()) {
            out.push_back({Severity::ok, "POČET IO (" + number(static_cast<std::uint64_t>(expected)) + ") souhlasí.", ""});
        } else if (expected > report.modules) {
            out.push_back({Severity::problem,
                           "POČET IO je " + number(static_cast<std::uint64_t>(expected)) + ", ale řetěz má jen " +
                               modules_text(report.modules) + ".",
                           "Má-li řetěz opravdu " + modules_text(expected) + ", vede vodič na " + input + " z DOUT " +
                               number(static_cast<std::uint64_t>(report.modules)) +
                               ". modulu místo posledního. Jinak opravte POČET IO."});
        } else {
            out.push_back({Severity::problem,
                           "POČET IO je " + number(static_cast<std::uint64_t>(expected)) + ", ale řetěz má " +
                               modules_text(report.modules) + ".",
                           "Opravte POČET IO: příkazy pro celý řetěz by jinak nedošly do posledních modulů."});
        }
        return;
    }
    case Echo::stuck_low:
        out.push_back({Severity::problem, "Na vstupu " + input + " není žádný signál: celou dobu 0.",
                       "Zkontrolujte vodič z DOUT posledního modulu na " + input +
                           " a společnou zem, napájení modulů a vodiče CLK (DTR) a DIN (TXD) k prvnímu modulu. " +
                           longer_chain(report)});
        return;
    case Echo::stuck_high:
        out.push_back({Severity::problem, "Vstup " + input + " je celou dobu v 1.",
                       "Signál z DOUT posledního modulu na " + input +
                           " nedochází (adaptér s obrácenými vstupy čte volný vstup jako 1). Zkontrolujte vodič z DOUT "
                           "na " + input + ", napájení modulů a vodiče CLK (DTR) a DIN (TXD). " + longer_chain(report)});
        return;
    case Echo::garbled:
        out.push_back({Severity::problem,
                       "Vstup " + input + " se mění, ale vyslaná posloupnost se nevrátila v žádné délce do " +
                           modules_text(report.settings.max_modules) + ".",
                       "Signál je rušený, nebo je řetěz delší: zkontrolujte společnou zem, délku vodičů a spoj DOUT → " +
                           input + ". " + longer_chain(report)});
        return;
    }
}

void din_findings(const SelfTestReport& report, std::vector<Finding>& out)
{
    const std::string hold = "slovo samých jedniček drží DIN v 1 asi " + ms(word_nominal_ms());
    switch (report.din) {
    case DinBreak::unknown:
        if (report.echo != Echo::not_run)
            out.push_back({Severity::note, "Zda DIN drží break, nelze posoudit: posloupnost se nevrátila.", ""});
        return;
    case DinBreak::held:
        out.push_back({Severity::ok,
                       "DIN drží break, jak panel potřebuje: řada " + number(self_test_longest_run()) + " jedniček (" +
                           ms(report.longest_run_ms) + ") i přechod 1 → 0 dorazily celé.",
                       ""});
        return;
    case DinBreak::cut_short:
        out.push_back({Severity::problem,
                       "Adaptér ukončí break sám po " + ms_range(report.break_from_ms, report.break_to_ms) +
                           ": dlouhé řady jedniček se vracejí zkrácené (" + hold + ").",
                       std::string("Hodnoty s řadou jedniček dorazí poškozené. ") + better_adapter});
        return;
    case DinBreak::smeared:
        out.push_back({Severity::problem,
                       "Adaptér napodobuje break jedním pomalým znakem: DIN zůstane v 1 ještě " +
                           ms_range(report.break_from_ms, report.break_to_ms) +
                           " po nastavení, i když ho program zruší, a jednička se rozmaže přes další bity.",
                       std::string("Po každé jedničce dorazí místo nul jedničky. ") + better_adapter});
        return;
    case DinBreak::refused:
        out.push_back({Severity::problem,
                       "Adaptér odmítl nastavit break: DIN (TXD) nelze dát do 1, moduly nedostanou žádná data.",
                       std::string("Se standardním zapojením se adaptér pro panel nehodí. ") + better_adapter});
        return;
    }
}

void speed_findings(const SelfTestReport& report, std::vector<Finding>& out)
{
    for (const auto& command : report.commands) {
        if (command.command != PanelCommand::word)
            continue;
        if (command.expected_ms > command.nominal_ms * 1.05) {
            double slowest = 0;
            for (const auto& line : report.lines)
                slowest = std::max(slowest, line.median_ms);
            out.push_back({Severity::note,
                           "Adaptér je pomalý: změna linky trvá až " + ms(slowest) + ", jedno slovo potrvá asi " +
                               ms(command.expected_ms) + " místo " + ms(command.nominal_ms) + ".",
                           "Data dorazí správně, jen pomaleji: každý impuls se prodlouží o dobu volání. Rychlejší je "
                           "port na základní desce."});
        }
    }
}

std::string command_name(const CommandFigures& figures)
{
    switch (figures.command) {
    case PanelCommand::word: return "Jedno slovo";
    case PanelCommand::display_on: return "DISPLEJ ZAP pro " + modules_text(figures.modules);
    case PanelCommand::blank_digits: return "VYPNOUT LED pro " + modules_text(figures.modules);
    case PanelCommand::confirm:
        return "POTVRZENÍ DAT do " + number(static_cast<std::uint64_t>(figures.modules)) + ". modulu";
    }
    return "";
}

std::string ratio(double expected, double nominal)
{
    if (nominal <= 0)
        return "";
    return ", " + decimal(expected / nominal, 2) + "×";
}

}  // namespace

std::vector<Finding> self_test_findings(const SelfTestReport& report, Outcome outcome)
{
    std::vector<Finding> out;
    switch (outcome) {
    case Outcome::port_failed:
        out.push_back({Severity::problem, "Port selhal uprostřed testu: spojení s adaptérem se přerušilo.",
                       "Zkontrolujte, zda je adaptér zasunutý a kabel v pořádku, pak port zavřete a znovu otevřete "
                       "(ZAVŘÍT COM, OTEVŘÍT COM)."});
        return out;
    case Outcome::stopped:
        out.push_back({Severity::note, "Test byl zastaven dřív, než doběhl.", "Pro úplný výsledek ho spusťte znovu."});
        return out;
    case Outcome::done: break;
    }
    echo_findings(report, out);
    if (report.echo != Echo::not_run) {
        din_findings(report, out);
        settings_findings(report, out);
    }
    speed_findings(report, out);
    return out;
}

std::vector<std::string> self_test_figures(const SelfTestReport& report)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < chip::outputs.size(); ++i) {
        const auto& info = chip::info(chip::outputs[i]);
        const auto& figures = report.lines[i];
        if (figures.calls == 0)
            continue;
        lines.push_back(std::string(info.port_line) + " (" + std::string(info.pin) + "): změna linky medián " +
                        ms(figures.median_ms) + ", nejhůře " + ms(figures.worst_ms) + " (" + number(figures.calls) +
                        " volání)");
    }
    if (report.din == DinBreak::refused)
        lines.push_back("Break: adaptér ho odmítl");
    else if (report.break_accepted)
        lines.push_back("Break: adaptér ho přijal");
    if (report.bits > 1)
        lines.push_back("Bit testu: " + ms(report.bit_ms) + " v průměru (impuls CLK jmenovitě " + ms(held_ms(report.hookup.timing)) +
                        "), " + number(report.bits) + " bitů za " + ms(report.duration_ms));
    for (const auto& command : report.commands)
        lines.push_back(command_name(command) + ": očekávaně " + ms(command.expected_ms) + " (jmenovitě " +
                        ms(command.nominal_ms) + ratio(command.expected_ms, command.nominal_ms) + ")");
    return lines;
}

std::string self_test_text(const SelfTestReport& report, Outcome outcome)
{
    std::string text;
    for (const auto& finding : self_test_findings(report, outcome)) {
        const char* mark = finding.severity == Severity::ok ? "[v pořádku] "
                           : finding.severity == Severity::note ? "[poznámka] "
                                                                : "[problém] ";
        text += mark + finding.text + "\n";
        if (!finding.check.empty())
            text += "    " + finding.check + "\n";
    }
    const auto figures = self_test_figures(report);
    if (!figures.empty()) {
        text += "\nAdaptér:\n";
        for (const auto& line : figures)
            text += "  " + line + "\n";
    }
    return text;
}

}  // namespace chain
